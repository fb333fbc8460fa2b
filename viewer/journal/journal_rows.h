// The rows of the journal view, built once from the merged list or the journal collection
// and shared by the window's tree, the workbook export, the journal report and the CLI.
// A row refers to a record of the session's lists (which live until the next session is
// opened); nothing is copied, and texts are made when asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/event_data.h"

namespace kalmet {

class SessionContext;

enum class TJournalMode { kAll, kEvents, kStops };
enum class TJournalOrder { kNewestFirst, kOldestFirst };
// The column layout of graph-sample rows.
enum class TJournalLayout { kMeasurement, kProtocol0, kProtocol1, kProtocol2 };

struct TJournalColumn {
  std::string caption;  // shown as is (one blank before the text)
  int width = 50;
};

// The colour of a motor stop's record: pure red.
inline constexpr uint32_t kStopColor = 0x000000FF;

class TJournalRows {
 public:
  // Rebuilds the rows. Events and samples come from slJournal in the "all" mode, events
  // from the journal collection in the other two; only keys within [lower, upper]
  // (trimmed; empty is open) are kept.
  void Build(const SessionContext& ctx, TJournalMode mode, TJournalOrder order,
             std::string_view lower, std::string_view upper);
  void Clear();

  TJournalLayout Layout() const { return layout_; }
  // The visible columns of the layout, column 0 being the time.
  const std::vector<TJournalColumn>& Columns() const { return columns_; }

  int Count() const { return static_cast<int>(rows_.size()); }
  const TEventData* Record(int row) const;
  // A graph sample (values in the columns) rather than a journal event (a name).
  bool IsSample(int row) const;
  // Column 0: "DD.MM.YYYY HH:NN:SS"; an event's column 1: its name; a sample's columns:
  // its values in the layout's formats. Empty for anything else.
  std::string Cell(int row, int column) const;

  // Value rows of an event: its extended values with a name, in list order.
  int ChildCount(int row) const;
  const TExData* Child(int row, int child) const;
  // "Name Text Ed".
  std::string ChildText(int row, int child) const;

  // The first row showing the record with this key and code, or -1.
  int SeekNode(TEventKey key, uint32_t code) const;

  // Search. Rows are numbered in the full build (`BuiltCount`), whatever is shown: a row
  // matches when its event name or one of its value lines, or one of a sample's value
  // cells, contains `foldedNeedle` (a FoldText result). Appends the matches among
  // [from, to) to `out`, so that a long pass can run in slices.
  int BuiltCount() const { return static_cast<int>(built_.size()); }
  void MatchRows(std::string_view foldedNeedle, int from, int to, std::vector<int>& out) const;
  // Shows only these rows of the full build (ascending), or every row again.
  void ShowOnly(const std::vector<int>& builtRows);
  void ShowAll() { rows_ = built_; }

  // Layout of a session; the columns of a layout.
  static TJournalLayout LayoutOf(const SessionContext& ctx);
  static std::vector<TJournalColumn> ColumnsOf(TJournalLayout layout);
  // The text of value `column` (1-based) of a sample in a layout.
  static std::string SampleCell(TJournalLayout layout, const TEventData& sample, int column);

 private:
  std::vector<const TEventData*> rows_;   // shown
  std::vector<const TEventData*> built_;  // all the build made
  TJournalLayout layout_ = TJournalLayout::kProtocol1;
  std::vector<TJournalColumn> columns_;
};

// Case-folded UTF-8 for comparing texts: Latin and Cyrillic capitals (Ё and the other
// U+0400..U+040F included) become small letters; other bytes stay as they are.
std::string FoldText(std::string_view text);

// The time text of journal rows: "DD.MM.YYYY HH:NN:SS".
std::string JournalTimeText(double dateTime);

// The merge that follows the parsers when a session opens: sorts slGraph and slTrasser by key and
// slMeasurement by time, and builds slJournal from the journal collection and slGraph,
// sorted by key; for a ".Z5K" session from the journal collection and the measurement
// slices, merged by time.
void BuildJournal(SessionContext& ctx);

}  // namespace kalmet
