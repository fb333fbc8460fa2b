/*
 * Adapts the journal engine's rows and a setup page's grid to the sheet interfaces the exports
 * read.
 */
#include "output/journal_sheet.h"

#include <algorithm>

#include "dictionaries/setup_collection.h"

namespace kalmet {

// At least the tree's 20 columns are reported even when the rows define fewer; the extra ones are
// hidden and have no caption.
int TJournalRowsSheet::ColumnCount() const {
  return std::max(kJournalTreeColumns, static_cast<int>(rows_.Columns().size()));
}

bool TJournalRowsSheet::ColumnVisible(int column) const {
  return column >= 0 && column < static_cast<int>(rows_.Columns().size());
}

std::string TJournalRowsSheet::Caption(int column) const {
  return ColumnVisible(column) ? rows_.Columns()[static_cast<size_t>(column)].caption
                               : std::string();
}

// One header row plus one per grid row, so sheet row r reads Grid()[r - 1].
int TSetupGridSheet::RowCount() const {
  return 1 + static_cast<int>(page_.Grid().size());
}

std::string TSetupGridSheet::Cell(int column, int row) const {
  // The header row is answered before the range check; any column past 1 is empty.
  if (row == 0) {
    return column == 0 ? TSetup::kNameHeader : column == 1 ? TSetup::kValueHeader : "";
  }
  if (row < 0 || row >= RowCount()) return {};
  const TSetupGridRow& r = page_.Grid()[static_cast<size_t>(row - 1)];
  return column == 0 ? r.Name : column == 1 ? r.Value : std::string();
}

int TSetupGridSheet::Marker(int row) const {
  if (row < 1 || row >= RowCount()) return 0;
  return page_.Grid()[static_cast<size_t>(row - 1)].Marker;
}

}  // namespace kalmet
