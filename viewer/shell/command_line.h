// The window's command line: "kalmet [FILE]", "--print PAGE -o OUT.pdf [--copies N] FILE",
// "--screenshot DIR FILE", "--compare B FILE", "--help".
#pragma once

#include <QString>
#include <QStringList>

#include "print_command.h"

namespace kalmet::shell {

struct TCommandLine {
  // --help or -h: print the usage and end.
  bool help = false;
  // --screenshot DIR: save the pages as PNG files once FILE opened, then end.
  QString screenshots;
  // --compare B: compare the setups with B's once FILE opened (with --screenshot also
  // saved as compare_setups.png).
  QString compare;
  TPrintCommand print;
  // The session file, empty when none is named.
  QString file;
};

// Reads the arguments after the program name. False with a one-line reason (Russian,
// naming the option or the value) for an unknown or repeated option, a missing value or
// more than one file; the program then ends with exit code 2.
bool ParseCommandLine(QStringList args, TCommandLine& line, QString* error);

// The usage text printed by --help.
QString CommandLineUsage();

}  // namespace kalmet::shell
