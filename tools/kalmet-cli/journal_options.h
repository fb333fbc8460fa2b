// The journal view's state on the command line (--mode, --order, --from, --to), shared
// by the commands that show or export the journal.
#pragma once

#include <string>

#include "journal/journal_rows.h"
#include "journal/key_range.h"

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

// When --from/--to select nothing from keys, says so and why on standard error (the
// output stays empty and the exit code 0: an empty range is no error).
void NoteEmptyRange(const CommandArgs& args, const TKeyList& keys, const std::string& from,
                    const std::string& to);

}  // namespace kalmet::cli
