// One worksheet of an .xlsx workbook, written row by row (libxlsxwriter's constant-memory
// mode: a row is final once a later row is written) into an output file that takes the
// chosen name only when the whole workbook was written; a failed or stopped export leaves
// the chosen name as it was. Rows and columns count from 1, as the export's layout does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "output/column_width.h"
#include "output/output_file.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kalmet {

// Colour indexes of the spreadsheet's default palette that the exports use.
enum TPaletteColor : int {
  kPaletteNone = 0,
  kPaletteRed = 3,
  kPaletteBlue = 5,
  kPaletteYellow = 6,
  kPaletteGreen = 10,
  kPaletteGrey = 15,
  kPaletteOliveBrown = 52,
};
// The RGB (0xRRGGBB) of a default palette entry (1 to 56); 0 for another index.
uint32_t PaletteRgb(int index);

enum class THorizontal { kGeneral, kCentre, kRight };

// How a cell looks. Every cell is centred vertically.
struct TCellStyle {
  bool bold = false;
  int font = kPaletteNone;  // palette index of the font colour, 0: automatic
  int fill = kPaletteNone;  // palette index of the interior, 0: none
  bool border = false;      // thin lines on every side
  THorizontal align = THorizontal::kGeneral;
  bool dateTime = false;  // the number format "dd.mm.yyyy hh:mm:ss"

  auto Tie() const { return std::tie(bold, font, fill, border, align, dateTime); }
  bool operator<(const TCellStyle& o) const { return Tie() < o.Tie(); }
};

class TWorkbookWriter {
 public:
  // The last row of a worksheet.
  static constexpr uint32_t kMaxRows = 1048576;

  // Starts a workbook with one worksheet (by default "Лист1") for fileName. Throws
  // TExportError when the folder takes no file.
  explicit TWorkbookWriter(std::string fileName, const std::string& firstSheet = "Лист1");
  // Without Close, the temporary file is removed and the chosen name left alone.
  ~TWorkbookWriter();
  TWorkbookWriter(const TWorkbookWriter&) = delete;
  TWorkbookWriter& operator=(const TWorkbookWriter&) = delete;

  // Starts the next worksheet under `name` (cut to the 31 characters a sheet name holds,
  // characters it cannot hold as "_"; names must differ); later cells go there.
  void AddSheet(const std::string& name);

  void SetLandscape();
  // Freezes the rows above `rows + 1` and the columns left of `columns + 1`.
  void FreezePanes(int rows, int columns);
  // The style of a whole row (its empty cells too); before any cell of the row.
  void SetRowStyle(int row, const TCellStyle& style);

  // False when the row lies beyond the worksheet's last row (nothing is written).
  bool Text(int row, int column, std::string_view text, const TCellStyle& style);
  // `shown`: the text the number was read from, which sizes the column (about what the
  // cell shows); empty: the number as the "General" format shows it.
  bool Number(int row, int column, double value, const TCellStyle& style,
              std::string_view shown = {});
  // A date cell (days since 1899-12-30, as the spreadsheet counts them from 1900-03-01)
  // in the style's number format; `shown` sizes the column.
  bool Date(int row, int column, double days, const TCellStyle& style, std::string_view shown);
  bool Blank(int row, int column, const TCellStyle& style);
  // Merges columns first..last of a row and writes the text into it. The text does not
  // widen the columns (auto-fit passes over merged cells, as a spreadsheet's does).
  bool Merge(int row, int first, int last, std::string_view text, const TCellStyle& style);

  // The widths fitted to the texts written so far.
  const TColumnWidths& Widths() const { return widths_; }
  // Sets the width of every column that holds a text to its fitted width, plus `extra`
  // characters for column `extraColumn`.
  void AutoFit(int extraColumn = 0, double extra = 0);

  // Writes the workbook and gives it the chosen name. Throws TExportError. `waiting`
  // (optional) is called at once and then every 50 ms while the library writes the file;
  // false discards the file once it is written (TOutputCancelled).
  void Close(const std::function<bool()>& waiting = {});
  const std::string& FileName() const { return fileName_; }

 private:
  lxw_format* Format(const TCellStyle& style);
  void Check(int error, const char* what);
  [[noreturn]] void Fail(const std::string& cause);

  std::string fileName_;
  TOutputFile file_;
  lxw_workbook* workbook_ = nullptr;
  lxw_worksheet* sheet_ = nullptr;
  std::map<TCellStyle, lxw_format*> formats_;
  TColumnWidths widths_;
};

}  // namespace kalmet
