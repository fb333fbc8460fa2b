#include "journal_options.h"

#include "cli_command.h"

namespace kalmet::cli {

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

}  // namespace kalmet::cli
