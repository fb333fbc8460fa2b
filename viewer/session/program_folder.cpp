#include "session/program_folder.h"

#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace kalmet {
namespace {

// $NAME/Kalmet when NAME is an absolute path (the XDG rule: a relative one is ignored),
// otherwise ~/fallback/Kalmet; the temporary folder when there is no home either.
fs::path XdgFolder(const char* name, const char* fallback) {
  if (const char* xdg = std::getenv(name); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "Kalmet";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / fallback / "Kalmet";
  }
  return fs::temp_directory_path() / "Kalmet";
}

// The entry can be written: an existing one itself, a missing one through its folder.
bool Writable(const fs::path& entry, const fs::path& folder) {
  std::error_code ec;
  if (fs::exists(entry, ec)) return access(entry.c_str(), W_OK) == 0;
  return access(folder.c_str(), W_OK) == 0;
}

}  // namespace

bool IsInstalledProgramFolder(const fs::path& programFolder) {
  std::error_code ec;
  return fs::exists(programFolder / kInstalledMarker, ec);
}

fs::path UserStateFolder() {
  return XdgFolder("XDG_STATE_HOME", ".local/state");
}

fs::path UserConfigFolder() {
  return XdgFolder("XDG_CONFIG_HOME", ".config");
}

fs::path LogHome(const fs::path& programFolder) {
  if (IsInstalledProgramFolder(programFolder) || !Writable(programFolder / "Logs", programFolder)) {
    return UserStateFolder();
  }
  return programFolder;
}

fs::path SettingsHome(const fs::path& programFolder) {
  if (IsInstalledProgramFolder(programFolder) ||
      !Writable(programFolder / "Kalmet.ini", programFolder)) {
    return UserConfigFolder();
  }
  return programFolder;
}

}  // namespace kalmet
