// The session files a fleet command reads: files as named, folders searched recursively.
#pragma once

#include <string>
#include <vector>

namespace kalmet::cli {

// A folder that could not be listed, and why (a Russian text naming it).
struct TFolderError {
  std::string path;
  std::string error;
};

// Appends the session files of paths to files: a file as given, a folder's ".xml", ".Z4K"
// and ".Z5K" files found recursively and sorted. Folders that cannot be listed are
// returned.
std::vector<TFolderError> CollectSessionFiles(const std::vector<std::string>& paths,
                                              std::vector<std::string>& files);

}  // namespace kalmet::cli
