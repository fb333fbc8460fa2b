// A setup page compared with another session's, as "в Excel" writes it: the names, the
// open session's values and the other's side by side, and what differs.
#pragma once

#include <string>
#include <vector>

#include "dictionaries/setup_comparison.h"
#include "output/journal_sheet.h"

namespace kalmet {

class TSetupCompareSheet : public TGridSheet {
 public:
  // rows: the compared rows to write, by their index in page.Rows (those the grid shows);
  // fileA, fileB: the names the value columns are headed with.
  TSetupCompareSheet(const TSetupComparePage& page, std::vector<int> rows, std::string fileA,
                     std::string fileB);

  int ColumnCount() const override { return 4; }
  int RowCount() const override { return 1 + static_cast<int>(rows_.size()); }
  std::string Cell(int column, int row) const override;
  int Marker(int row) const override;

 private:
  const TSetupCompareRow* Row(int row) const;

  const TSetupComparePage& page_;
  std::vector<int> rows_;
  std::string fileA_;
  std::string fileB_;
};

}  // namespace kalmet
