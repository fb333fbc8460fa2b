/*
 * Parses the journal view options. IsKeyBound checks the shape of the --from/--to bounds,
 * ParseJournalView fills a TJournalView, and NoteEmptyRange reports on stderr when the bounds
 * select no key.
 */
#include "journal_options.h"

#include <cctype>
#include <iostream>

#include "cli_command.h"

namespace kalmet::cli {

// Accepts "$" followed by 1 to 15 hex digits (total length 2..16), or any prefix of the time
// pattern. In the prefix, each '9' position needs a digit and every other position must match
// literally. "2024.03" passes; "2024-03" fails at index 4.
bool IsKeyBound(const std::string& key) {
  static const std::string kTimePattern = "9999.99.99 99:99:99.999";
  if (key.empty()) return false;
  if (key[0] == '$') {
    if (key.size() < 2 || key.size() > 16) return false;
    for (size_t i = 1; i < key.size(); ++i) {
      if (!std::isxdigit(static_cast<unsigned char>(key[i]))) return false;
    }
    return true;
  }
  if (key.size() > kTimePattern.size()) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(key[i])) != 0;
    if (kTimePattern[i] == '9' ? !digit : key[i] != kTimePattern[i]) return false;
  }
  return true;
}

int ParseJournalView(const CommandArgs& args, TJournalView& view) {
  const std::string modeText = args.Option("mode", "all");
  if (modeText == "events") {
    view.mode = TJournalMode::kEvents;
  } else if (modeText == "stops") {
    view.mode = TJournalMode::kStops;
  } else if (modeText == "all") {
    view.mode = TJournalMode::kAll;
  } else {
    return BadValue(args, "mode", "ожидается all, events или stops");
  }
  const std::string order = args.Option("order", "newest");
  if (order != "newest" && order != "oldest") {
    return BadValue(args, "order", "ожидается newest или oldest");
  }
  view.order = order == "oldest" ? TJournalOrder::kOldestFirst : TJournalOrder::kNewestFirst;
  // A bound is checked only when it was given. The message explains both accepted key shapes.
  for (const char* bound : {"from", "to"}) {
    if (args.Has(bound) && !IsKeyBound(args.Option(bound))) {
      return BadValue(args, bound,
                      "ожидается ключ: время гггг.мм.дд чч:мм:сс.ззз или его начало, либо $ и "
                      "номер записи в шестнадцатеричных цифрах");
    }
  }
  view.from = args.Option("from");
  view.to = args.Option("to");
  return 0;
}

void NoteEmptyRange(const CommandArgs& args, const TKeyList& keys, const std::string& from,
                    const std::string& to) {
  const std::string cause = EmptyRangeCause(keys, from, to);
  if (!cause.empty()) {
    std::cerr << "kalmet-cli " << args.command
              << ": в диапазоне ключей нет ни одной записи: " << cause << "\n";
  }
}

}  // namespace kalmet::cli
