// Column widths fitted to texts, as a spreadsheet's auto-fit makes them: the widest text
// of a column in the workbook's default font (Calibri 11, whose digits are 7 pixels
// wide), in the width unit of the file (digits, plus the cell's padding).
#pragma once

#include <string_view>
#include <vector>

namespace kalmet {

// Width of a UTF-8 text in pixels of Calibri 11 at 96 dpi; bold is a little wider.
double TextPixels(std::string_view text, bool bold);

class TColumnWidths {
 public:
  // Maximum column width of the file format.
  static constexpr double kMaxWidth = 255;

  // A text shown in column (from 0); merged cells are not offered.
  void Fit(int column, std::string_view text, bool bold);
  // Columns that hold something, by index; 0 for one without a text.
  int Count() const { return static_cast<int>(pixels_.size()); }
  bool Used(int column) const;
  // The fitted width in the file's unit (characters of the digit width).
  double Width(int column) const;

 private:
  std::vector<double> pixels_;
};

}  // namespace kalmet
