// A copy of the built program folder (libraries and dictionaries) in a temporary folder, so
// that a test may break it and the settings file lands in a folder of its own.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>

class ProgramFolder {
 public:
  ProgramFolder() {
    namespace fs = std::filesystem;
    const fs::path source =
        qEnvironmentVariable("KALMET_PROGRAM_DIR", KALMET_PROGRAM_DIR).toStdString();
    for (const auto& entry : fs::directory_iterator(source)) {
      const fs::path name = entry.path().filename();
      if (entry.path().extension() == ".so" || name == "Dictionary") {
        fs::copy(entry.path(), Path() / name, fs::copy_options::recursive);
      }
    }
  }
  std::filesystem::path Path() const { return dir_.path().toStdString(); }
  QString QPath() const { return dir_.path(); }
  QString FilePath(const QString& name) const { return dir_.filePath(name); }
  void Remove(const char* relative) const { std::filesystem::remove_all(Path() / relative); }
  // Writes a session file under "sessions" and returns its path.
  QString Write(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path p = Path() / "sessions" / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return QString::fromStdString(p.string());
  }

 private:
  QTemporaryDir dir_;
};
