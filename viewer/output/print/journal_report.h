// The journal report: the journal view's rows on A3 landscape sheets. Every page has the
// header band (title, start time, field, cluster, well), the column titles (captions split
// at the first ",": title above, unit below) and the footer (file, print date, "стр. N из
// M"); between them one detail line per row: an event's time and name (its value lines
// follow, each after five blanks), or a graph sample's time and up to 28 values in framed
// cells. The 28 columns keep their widths; those the session's layout does not use are
// left unruled.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "output/journal_sheet.h"
#include "output/workbook_export.h"
#include "print_document.h"

namespace kalmet::output {

struct TReportHeader {
  TSessionNames names;
  std::string startTime;  // the shown start record's time text; may be empty
};

class TJournalReport : public TPrintDocument {
 public:
  static constexpr int kValueColumns = 28;
  // Widths of the time and value labels, in design units.
  static constexpr double kTimeWidth = 149;
  static constexpr double kValueWidth = 51;
  static constexpr double kEventTextWidth = 800;

  // Rows first..last of the sheet (both -1: none; the report then has its header and
  // titles only). The sheet must outlive the report.
  TJournalReport(const TJournalSheet& sheet, TReportHeader header, int first, int last);
  // Every row.
  TJournalReport(const TJournalSheet& sheet, TReportHeader header);

  void SetFooter(TSheetFooter footer) { footer_ = std::move(footer); }

  QPageLayout Layout() const override;
  int PageCount() const override;
  void PaintPage(QPainter& painter, int page) override;

  // The title and unit over value column k (1 to 28).
  const std::string& Title(int k) const { return titles_[static_cast<size_t>(k)]; }
  const std::string& Unit(int k) const { return units_[static_cast<size_t>(k)]; }
  // The value columns the session's layout uses (captioned), from the first.
  int UsedColumns() const { return used_; }
  // Detail lines on each page.
  int LinesPerPage() const;
  int LineCount() const { return lines_.empty() ? 0 : lines_.back(); }
  // The texts of a detail line: the time cell and either one text (events and value
  // lines) or 28 value cells.
  struct TLine {
    std::string time;
    bool values = false;
    std::string text;
    std::vector<std::string> cells;
  };
  TLine Line(int line) const;
  // Splits a caption at its first ",": the title before, the unit after; a caption
  // without "," is all unit.
  static void SplitCaption(const std::string& caption, std::string& title, std::string& unit);

 private:
  void FillTitle();
  double Scale() const;

  const TJournalSheet& sheet_;
  TReportHeader header_;
  int first_;
  // lines_[i]: the detail lines of rows first_ .. first_ + i - 1 (lines_[0] = 0).
  std::vector<int> lines_;
  std::vector<std::string> titles_, units_;
  int used_ = kValueColumns;
  TSheetFooter footer_;
};

}  // namespace kalmet::output
