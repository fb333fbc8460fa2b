// What the readers met while loading a session, for the user: how many values they read,
// whether the file ended before its data did, and why nothing could be read.
#pragma once

#include <string>
#include <vector>

namespace kalmet {

struct TLoadReport {
  // Values the reader put into the table, before any parser took some out.
  int ValuesRead = 0;
  // The value stream or the XML document ended in the middle of its data.
  bool ValuesCut = false;
  // Why no session could be read: a Russian sentence without the file name and without
  // the final full stop. Empty: the default "not a session file" text applies.
  std::string Cause;
  // Measurement slices read from a ".Z5K" file, and whether their section was cut.
  int Slices = 0;
  bool SlicesCut = false;
  // What the user is told after a load that went on (Russian, each naming the file).
  std::vector<std::string> Warnings;
};

}  // namespace kalmet
