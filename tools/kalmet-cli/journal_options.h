// The journal view's state on the command line (--mode, --order, --from, --to), shared
// by the commands that show or export the journal.
#pragma once

#include <string>

#include "journal/journal_rows.h"

namespace kalmet::cli {

struct CommandArgs;

struct TJournalView {
  TJournalMode mode = TJournalMode::kAll;
  TJournalOrder order = TJournalOrder::kNewestFirst;
  std::string from;
  std::string to;
};

// A journal key or its beginning (the --from/--to bounds): the time
// "yyyy.mm.dd hh:nn:ss.zzz" of protocols 0 and 1 or its start, or "$" and up to 15
// hexadecimal digits.
bool IsKeyBound(const std::string& key);

// Reads the options into view; 0, or the exit code of wrong arguments after the message.
int ParseJournalView(const CommandArgs& args, TJournalView& view);

// A journal key or its beginning: the time "yyyy.mm.dd hh:nn:ss.zzz" of protocols 0 and 1
// (digits where the pattern has them), or "$" and up to 15 hexadecimal digits.
bool IsKeyBound(const std::string& key);

}  // namespace kalmet::cli
