/*
 * Writes three kinds of one-workbook exports through a TWorkbookWriter: the journal view, a setup
 * grid, and the chart tables of a graph page. Each export creates the writer, writes header rows
 * through HeaderRow, then writes the source rows in order, and finally fits the columns and closes
 * the writer. Before each source row the progress callback is asked, and a false answer throws
 * TOutputCancelled. When a row would lie past kMaxRows, the loop stops and the result records
 * `cut` and a warning. Close gets Waiting, which keeps reporting all rows done while the file is
 * assembled.
 */
#include "output/workbook_export.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "output/regional_number.h"
#include "output/workbook_writer.h"
#include "session/date_time.h"
#include "session/delphi_text.h"

namespace kalmet {
namespace {

// Rows 1 and 2: bold on grey, thin lines round every cell.
const TCellStyle kHeaderStyle{.bold = true, .fill = kPaletteGrey, .border = true};
const TCellStyle kPlain{};
const TCellStyle kDateTime{.dateTime = true};

// Value lines are indented by seven blanks, as the tree draws them.
constexpr const char* kValueIndent = "       ";

// `written` is the count of source rows that made it in, which is also the 1-based number of the
// last one; Journal passes the index of the row that failed, and Grid passes its data-row count
// excluding the caption row.
std::string CutWarning(int written, int total) {
  return Format(
      "Лист книги вмещает %u строк: записаны строки журнала до %d-й из %d, остальные не "
      "вошли.",
      TWorkbookWriter::kMaxRows, written, total);
}

// A header row: its style for the whole row, the given cells, blanks up to `columns`.
void HeaderRow(TWorkbookWriter& w, int row, int columns,
               const std::vector<std::pair<int, std::string>>& cells) {
  w.SetRowStyle(row, kHeaderStyle);
  int last = columns;
  // The row reaches past `columns` when a given cell lies further right. For example, Journal's
  // names row with four columns still runs to column 9, with blanks at 1, 4 and 7.
  for (const auto& [c, text] : cells) last = std::max(last, c);
  for (int c = 1; c <= last; ++c) {
    // When two cells share a column, the first one given wins.
    auto it = std::find_if(cells.begin(), cells.end(), [c](const auto& p) { return p.first == c; });
    if (it != cells.end()) {
      w.Text(row, c, it->second, kHeaderStyle);
    } else {
      w.Blank(row, c, kHeaderStyle);
    }
  }
}

// A value: a number when it reads as one, else the text as it is.
void ValueCell(TWorkbookWriter& w, int row, int column, const std::string& text,
               const TCellStyle& style) {
  double v = 0;
  // A lone "-" is always kept as text.
  if (text != "-" && TryRegionalFloat(text, v)) {
    // The trimmed original text is what the column width is fitted to, rather than the number's
    // own rendering.
    w.Number(row, column, v, style, Trim(text));
  } else {
    w.Text(row, column, text, style);
  }
}

// The days since 1899-12-30 of a "dd.mm.yyyy hh:nn:ss" text, when it is one and the
// spreadsheet can show it as a date (from 1900-03-01 on, where its day count and ours agree).
std::optional<double> DateTimeCellValue(std::string_view text) {
  // Only the exact 19-character layout is considered; any other length or separator stays text.
  if (text.size() != 19 || text[2] != '.' || text[5] != '.' || text[10] != ' ' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  // Reads `len` digits starting at `at`; a sign, blank or other character rejects the whole text.
  const auto field = [&text](size_t at, size_t len, int& out) {
    out = 0;
    for (size_t i = at; i < at + len; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + (text[i] - '0');
    }
    return true;
  };
  int d, m, y, h, n, sec;
  TDateTime date = 0, time = 0;
  if (!field(0, 2, d) || !field(3, 2, m) || !field(6, 4, y) || !field(11, 2, h) ||
      !field(14, 2, n) || !field(17, 2, sec) || !TryEncodeDate(y, m, d, date) ||
      !TryEncodeTime(h, n, sec, 0, time) || date < EncodeDate(1900, 3, 1)) {
    return std::nullopt;
  }
  // The time is the fraction of a day, so "01.03.2021 12:00:00" gives that date's day count plus
  // 0.5.
  return date + time;
}

// The time column: a date cell that shows the text, or the text when it is no such time.
bool TimeCell(TWorkbookWriter& w, int row, int column, const std::string& text) {
  if (const std::optional<double> days = DateTimeCellValue(text)) {
    // The original text is passed so the column width matches what is shown; false means the row
    // is past the sheet's limit.
    return w.Date(row, column, *days, kDateTime, text);
  }
  return w.Text(row, column, text, kPlain);
}

// While the workbook is written at the end: all rows done, the file under way.
std::function<bool()> Waiting(const TOutputProgress& progress, int total) {
  // With no progress callback, Close assembles the file without a waiting loop.
  if (!progress) return {};
  // Captures `progress` by reference, so the returned function is only valid during the export
  // call that made it.
  return [&progress, total] { return progress(total, total); };
}

}  // namespace

// Only the low 24 bits are compared, so any high byte of `color` is ignored; any colour not listed
// gets a blue font without fill.
TWorkbookExport::TRowColors TWorkbookExport::EventRowColors(uint32_t color) {
  switch (color & 0xFFFFFF) {
    case 0x000080:  // maroon
    case 0x00FFFF:  // yellow
    case 0x808000:  // teal
      return {kPaletteYellow, kPaletteGrey};
    case 0x0000FF:  // red
      return {kPaletteRed, kPaletteNone};
    case 0x008000:  // green
      return {kPaletteGreen, kPaletteNone};
    case 0x008080:  // olive
      return {kPaletteOliveBrown, kPaletteGrey};
    default:
      return {kPaletteBlue, kPaletteNone};
  }
}

TExportResult TWorkbookExport::Journal(const TJournalSheet& sheet, const TSessionNames& names,
                                       const std::string& fileName, const TProgress& progress) {
  TWorkbookWriter w(fileName);
  w.SetLandscape();
  // Keeps the two header rows and the time column in view.
  w.FreezePanes(2, 1);
  const int n = sheet.ColumnCount();

  HeaderRow(w, 1, n,
            {{2, "Месторождение:"},
             {3, names.field},
             {5, "Куст:"},
             {6, names.cluster},
             {8, "Скважина:"},
             {9, names.well}});
  std::vector<std::pair<int, std::string>> captions;
  for (int c = 0; c < n; ++c) {
    if (sheet.ColumnVisible(c)) {
      // Captions are numbered by position among the visible columns, so hidden columns leave no
      // gap in row 2.
      captions.emplace_back(static_cast<int>(captions.size()) + 1, sheet.Caption(c));
    }
  }
  HeaderRow(w, 2, n, captions);

  TExportResult result;
  int r = 3;
  const int total = sheet.RowCount();
  int i = 0;
  for (; i < total; ++i) {
    if (progress && !progress(i, total)) throw TOutputCancelled();
    const TEventData* record = sheet.Record(i);
    if (!record) continue;  // a row without a record takes no sheet row
    bool fits = true;
    // Records with GraphPoint below 1 are events. The time goes in column 1, the name is merged
    // over columns 2 to n, and each child text gets a merged row of its own below.
    if (record->GraphPoint < 1) {
      const TRowColors colors = EventRowColors(record->Color);
      // The merged range shows its first cell: the font colour and the interior there.
      const TCellStyle style{.font = colors.font, .fill = colors.fill};
      // The `&&` means the merge is not attempted once the time cell is refused.
      fits = TimeCell(w, r, 1, sheet.Cell(i, 0)) && w.Merge(r, 2, n, record->Name, style);
      for (int k = 0; fits && k < sheet.ChildCount(i); ++k) {
        ++r;
        fits = w.Merge(r, 2, n, kValueIndent + sheet.ChildText(i, k), style);
      }
    } else {
      // Other records write only their visible cells, packed from column 1; source column 0 is the
      // time.
      int column = 1;
      for (int c = 0; fits && c < n; ++c) {
        if (!sheet.ColumnVisible(c)) continue;
        const std::string text = sheet.Cell(i, c);
        if (c == 0) {
          fits = TimeCell(w, r, column, text);
        } else {
          ValueCell(w, r, column, text, kPlain);
        }
        ++column;
      }
    }
    if (!fits) {
      result.cut = true;
      // `i` rows (indexes 0 to i-1) were written before the one that failed.
      result.warning = CutWarning(i, total);
      break;
    }
    ++r;
  }
  if (progress && !progress(total, total)) throw TOutputCancelled();
  w.AutoFit();
  w.Close(Waiting(progress, total));
  // `r` is one past the last sheet row used. For example, 10 fitting non-event records give r = 13
  // and rows = 12; the clamp covers a cut where `r` went beyond the limit.
  result.rows = std::min<int>(r - 1, static_cast<int>(TWorkbookWriter::kMaxRows));
  return result;
}

TExportResult TWorkbookExport::ChartData(const std::vector<graphs::TChartTable>& tables,
                                         const graphs::TXTimeMap& times, graphs::TXKind kind,
                                         const std::string& fileName, const TProgress& progress) {
  // The first sheet is created with the writer, so it takes the first table's name, or "Лист1"
  // when there are no tables.
  TWorkbookWriter w(fileName, tables.empty() ? std::string("Лист1") : tables[0].Name);
  TExportResult result;
  int total = 0;
  // Progress counts points across all tables, so one bar covers every sheet.
  for (const graphs::TChartTable& t : tables) total += static_cast<int>(t.X.size());
  const bool seconds = kind == graphs::TXKind::Seconds;
  int done = 0;
  for (size_t i = 0; i < tables.size(); ++i) {
    const graphs::TChartTable& t = tables[i];
    if (i > 0) w.AddSheet(t.Name);
    w.FreezePanes(1, 1);
    std::vector<std::pair<int, std::string>> header{{1, seconds ? "Время, с" : "Время"}};
    for (size_t k = 0; k < t.Series.size(); ++k) {
      header.emplace_back(static_cast<int>(k) + 2, std::string(Trim(t.Series[k])));
    }
    HeaderRow(w, 1, static_cast<int>(t.Series.size()) + 1, header);
    for (size_t r = 0; r < t.X.size(); ++r, ++done) {
      if (progress && !progress(done, total)) throw TOutputCancelled();
      // Sheet row 1 is the header, so point 0 goes to row 2.
      const int row = static_cast<int>(r) + 2;
      bool fits;
      if (seconds) {
        fits = w.Number(row, 1, t.X[r], kPlain);
      } else {
        const double moment = times.TimeOf(t.X[r]);
        // A NaN moment means the X has no time, and the cell is written blank in the date column.
        fits = std::isnan(moment) ? w.Blank(row, 1, kPlain)
                                  : w.Date(row, 1, moment, kDateTime,
                                           FormatDateTime("dd.mm.yyyy hh:nn:ss", moment));
      }
      if (!fits) {
        result.cut = true;
        result.warning =
            Format("Лист книги вмещает %u строк: на листе \"%s\" записаны не все точки.",
                   TWorkbookWriter::kMaxRows, t.Name.c_str());
        // The unwritten points of this table are counted as done, so progress still reaches
        // `total` across later sheets.
        done += static_cast<int>(t.X.size() - r);
        break;
      }
      for (size_t k = 0; k < t.Series.size(); ++k) {
        const double v = t.Values[r][k];
        // NaN values get no cell at all.
        if (!std::isnan(v)) w.Number(row, static_cast<int>(k) + 2, v, kPlain);
      }
    }
    w.AutoFit();
    result.rows += static_cast<int>(t.X.size()) + 1;
  }
  if (progress && !progress(total, total)) throw TOutputCancelled();
  w.Close(Waiting(progress, total));
  return result;
}

TExportResult TWorkbookExport::Grid(const TGridSheet& grid, const TSessionNames& names,
                                    const std::string& fileName, const TProgress& progress) {
  TWorkbookWriter w(fileName);
  w.SetLandscape();
  // Freezes the two header rows only; no column stays fixed.
  w.FreezePanes(2, 0);
  const int columns = grid.ColumnCount();

  HeaderRow(w, 1, columns,
            {{1, "Месторождение: " + names.field + " Куст: " + names.cluster +
                     " Скважина: " + names.well}});
  std::vector<std::pair<int, std::string>> header;
  // Grid row 0 holds the column captions.
  for (int c = 0; c < columns; ++c) header.emplace_back(c + 1, grid.Cell(c, 0));
  HeaderRow(w, 2, columns, header);

  TExportResult result;
  const int total = grid.RowCount();
  const TCellStyle heading{.bold = true, .font = kPaletteBlue, .align = THorizontal::kCentre};
  const TCellStyle boldRow{.bold = true};
  const TCellStyle value{.align = THorizontal::kRight};
  int R = 1;
  // R starts at 1 because grid row 0 went into sheet row 2; sheet row = R + 2.
  for (; R < total; ++R) {
    if (progress && !progress(R, total)) throw TOutputCancelled();
    const int r = R + 2;
    // The limit is checked here because the Text and ValueCell results are not used below.
    if (static_cast<uint32_t>(r) > TWorkbookWriter::kMaxRows) {
      result.cut = true;
      result.warning = CutWarning(R - 1, total - 1);
      break;
    }
    // Marker 1 marks a section heading: a bold row with only its centred blue name.
    if (grid.Marker(R) == 1) {
      w.SetRowStyle(r, boldRow);
      w.Text(r, 1, grid.Cell(0, R), heading);
    } else {
      w.Text(r, 1, grid.Cell(0, R), kPlain);
      for (int c = 1; c < columns; ++c) ValueCell(w, r, c + 1, grid.Cell(c, R), value);
    }
  }
  if (progress && !progress(total, total)) throw TOutputCancelled();
  // The names' column gets room to spare beyond its widest text.
  w.AutoFit(1, 20);
  w.Close(Waiting(progress, total));
  // For example, total = 5 with nothing cut leaves R = 5 and gives 6 rows: two header rows and
  // four data rows. When cut, R + 1 is the last row written.
  result.rows = std::min(R + 1, total + 1);
  return result;
}

}  // namespace kalmet
