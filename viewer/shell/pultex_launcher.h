// Starts the maker's communication program from its fixed path, at most once at a time: a
// second start while the first process runs is refused and logged.
#pragma once

#include <QString>

namespace kalmet::shell {

class TPultexLauncher {
 public:
  void SetPath(const QString& path) { path_ = path; }
  const QString& Path() const { return path_; }
  // The program file is there (the button is enabled by it).
  bool Available() const;
  void Launch();
  // The window closes: the program keeps running and is no longer watched.
  void Forget() { process_ = 0; }

 private:
  QString path_;
  qint64 process_ = 0;
};

}  // namespace kalmet::shell
