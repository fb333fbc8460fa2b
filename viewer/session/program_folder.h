// Where the program keeps what it writes: its daily logs ("Logs") and its settings
// ("Kalmet.ini"). A build tree, or any program folder that was not installed, keeps them
// beside the program. An installed program folder, known by the marker file that the
// installation writes into it, is never written to, whoever runs the program (root too):
// its logs go to $XDG_STATE_HOME/Kalmet and its settings to $XDG_CONFIG_HOME/Kalmet. A
// program folder that is not writable falls back on the same folders.
#pragma once

#include <filesystem>

namespace kalmet {

// The file that `cmake --install` and the package put into the installed program folder.
inline constexpr const char* kInstalledMarker = "Kalmet.installed";

bool IsInstalledProgramFolder(const std::filesystem::path& programFolder);

// The user's folders for the program: $XDG_STATE_HOME/Kalmet (by default
// ~/.local/state/Kalmet) and $XDG_CONFIG_HOME/Kalmet (by default ~/.config/Kalmet).
std::filesystem::path UserStateFolder();
std::filesystem::path UserConfigFolder();

// The folder that receives "Logs" for the program in programFolder.
std::filesystem::path LogHome(const std::filesystem::path& programFolder);
// The folder that holds "Kalmet.ini" for the program in programFolder.
std::filesystem::path SettingsHome(const std::filesystem::path& programFolder);

}  // namespace kalmet
