/*
 * Presents a compared setup page as a four-column grid: the name, the value in file A, the value
 * in file B, and a note on the difference. Grid row 0 is the header. Each later row r is looked up
 * through rows_[r - 1] into page.Rows, so the sheet shows a chosen subset of rows in a chosen
 * order. The page is held by reference and must outlive the sheet.
 */
#include "output/setup_compare_sheet.h"

#include <utility>

namespace kalmet {

TSetupCompareSheet::TSetupCompareSheet(const TSetupComparePage& page, std::vector<int> rows,
                                       std::string fileA, std::string fileB)
    : page_(page), rows_(std::move(rows)), fileA_(std::move(fileA)), fileB_(std::move(fileB)) {}

const TSetupCompareRow* TSetupCompareSheet::Row(int row) const {
  // Row 0 and any row past the last listed one map to no record. A listed index outside page.Rows
  // also gives null, so such a row writes empty cells and never reads out of range.
  if (row < 1 || row >= RowCount()) return nullptr;
  const int i = rows_[static_cast<size_t>(row - 1)];
  return i >= 0 && i < static_cast<int>(page_.Rows.size()) ? &page_.Rows[static_cast<size_t>(i)]
                                                           : nullptr;
}

std::string TSetupCompareSheet::Cell(int column, int row) const {
  if (row == 0) {
    switch (column) {
      case 0:
        return TSetup::kNameHeader;
      case 1:
        return std::string(TSetup::kValueHeader) + ": " + fileA_;
      case 2:
        return std::string(TSetup::kValueHeader) + ": " + fileB_;
      case 3:
        return "Различие";
      default:
        return {};
    }
  }
  const TSetupCompareRow* r = Row(row);
  if (!r) return {};
  switch (column) {
    case 0:
      return r->Name;
    case 1:
      return r->ValueA;
    case 2:
      return r->ValueB;
    case 3:
      // A row found only in A is reported as missing from B's file, and the other way round. Any
      // other mark, headings included, leaves the column empty.
      switch (r->Mark) {
        case TSetupMark::kChanged:
          return "изменено";
        case TSetupMark::kOnlyA:
          return "нет в " + fileB_;
        case TSetupMark::kOnlyB:
          return "нет в " + fileA_;
        default:
          return {};
      }
    default:
      return {};
  }
}

int TSetupCompareSheet::Marker(int row) const {
  const TSetupCompareRow* r = Row(row);
  // Marker 1 flags a heading row for the writer. The header row and unmapped rows give 0.
  return r && r->Mark == TSetupMark::kHeading ? 1 : 0;
}

}  // namespace kalmet
