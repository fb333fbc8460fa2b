/*
 * Launch starts the program at path_ as a detached process and keeps its process id. A later
 * Launch probes that id and refuses while the process still exists.
 */
#include "pultex_launcher.h"

#include <signal.h>

#include <QFileInfo>
#include <QProcess>

#include "session/file_log.h"

namespace kalmet::shell {

bool TPultexLauncher::Available() const {
  return QFileInfo(path_).isFile();
}

void TPultexLauncher::Launch() {
  if (process_ != 0) {
    // Signal 0 only asks whether the process still exists.
    if (::kill(static_cast<pid_t>(process_), 0) == 0) {
      WriteLog("Execute Pultex : Попытка повторного запуска");
      return;
    }
    process_ = 0;
    WriteLog("Execute Pultex : Завершение процесса");
  }
  QProcess process;
  process.setProgram(path_);
  qint64 pid = 0;
  // The child outlives the local QProcess, which only starts it; pid receives the new process id.
  if (process.startDetached(&pid)) {
    process_ = pid;
    WriteLog("[Execute Pultex] Запуск процесса");
  } else {
    WriteLog("[Execute Pultex] CreateProcess() - " + process.errorString().toStdString());
  }
}

}  // namespace kalmet::shell
