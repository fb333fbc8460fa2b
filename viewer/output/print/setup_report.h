// The setup report: one setup grid as text in fixed-width columns on A4 portrait sheets.
// Every page has the header ("Уставки", start time, field, cluster, well) and the
// grid's header row; each grid row is a line: a group heading right-aligned to 30
// characters, any other row its name padded to 50 characters and each value
// right-aligned to 15 (longer texts are not cut). Lines wider than the sheet continue on
// the next line.
#pragma once

#include <string>
#include <vector>

#include "journal_report.h"

namespace kalmet::output {

class TSetupReport : public TPrintDocument {
 public:
  // The grid rows to print (from 1, in order); empty: rows 1 to the last.
  TSetupReport(const TGridSheet& grid, const TReportHeader& header, std::vector<int> rows = {});

  QPageLayout Layout() const override;
  int PageCount() const override;
  void PaintPage(QPainter& painter, int page) override;

  const std::string& HeaderText() const { return header_; }
  const std::string& TitleText() const { return title_; }
  // The report's lines before they are fitted to the sheet's width.
  const std::vector<std::string>& Lines() const { return lines_; }

  // "%-50s" and "%15s"/"%30s" by characters, never cutting.
  static std::string PadRight(const std::string& text, size_t width);
  static std::string PadLeft(const std::string& text, size_t width);

 private:
  int LinesPerPage() const;

  std::string header_;
  std::string title_;
  std::vector<std::string> lines_;
  // The lines as printed: long ones continued on the next line.
  std::vector<std::string> printed_;
};

}  // namespace kalmet::output
