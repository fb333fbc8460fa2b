// "kalmet --print PAGE -o OUT.pdf|OUT.png|OUT.svg [--copies N] FILE": the window opens
// FILE, shows PAGE, prints it into OUT as "Печать" would, in the format of OUT's extension
// (PNG and SVG for the graph pages and the pie), and the program ends (0 when the file was
// written). Failures are one Russian line on standard error.
#pragma once

#include <QString>
#include <QStringList>

namespace kalmet::shell {

class TMainWindow;

struct TPrintCommand {
  bool requested = false;
  QString page;
  QString output;
  int copies = 1;
};

// Takes --print, -o/--output and --copies out of args. False (with the reason) when
// they are incomplete or wrong.
bool ParsePrintCommand(QStringList& args, TPrintCommand& command, QString* error);

// Before the window starts: its boxes (a start-up failure) go to standard error as one
// line each, instead of waiting for a click no one makes.
void ReportBoxesOnStandardError(TMainWindow& window);

// Runs the command on a started window: opens the file, prints, quits the event loop
// with the exit code (0 done, 1 failed).
void RunPrintCommand(TMainWindow& window, const TPrintCommand& command, const QString& file);

}  // namespace kalmet::shell
