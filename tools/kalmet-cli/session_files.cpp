/*
 * Expands the path arguments into session files. A path that is not a directory is kept as given.
 * A directory is walked recursively for regular files whose KindOfFile is known, and each folder's
 * finds are sorted before they are appended. Folders whose walk throws are returned with a
 * message.
 */
#include "session_files.h"

#include <algorithm>
#include <filesystem>

#include "session/file_error.h"
#include "session/session_file.h"

namespace kalmet::cli {

namespace fs = std::filesystem;

std::vector<TFolderError> CollectSessionFiles(const std::vector<std::string>& paths,
                                              std::vector<std::string>& files) {
  std::vector<TFolderError> unreadable;
  for (const std::string& p : paths) {
    std::error_code ec;
    // A path whose status cannot be read counts as "not a directory" and is kept, so a missing
    // file is only reported when it is opened.
    if (!fs::is_directory(p, ec)) {
      files.push_back(p);
      continue;
    }
    std::vector<std::string> found;
    try {
      for (const auto& entry :
           fs::recursive_directory_iterator(p, fs::directory_options::skip_permission_denied)) {
        if (entry.is_regular_file(ec) &&
            KindOfFile(entry.path().string()) != TSessionKind::kUnknown) {
          found.push_back(entry.path().string());
        }
      }
    } catch (const fs::filesystem_error& e) {
      unreadable.push_back(
          {p, "Папка \"" + p + "\" не прочитана: " + FileErrorCause(e.code().value())});
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return unreadable;
}

}  // namespace kalmet::cli
