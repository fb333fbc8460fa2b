// The spreadsheet exports of the "в Excel" action: the journal view and a setup grid,
// each as a one-sheet workbook (bold grey header rows with thin borders, frozen panes,
// landscape page, event colours, columns fitted to their texts). Values that read as
// numbers under the Russian regional settings become numbers; the time column and texts
// that merely look like dates or times stay texts.
#pragma once

#include <string>
#include <vector>

#include "graphs/chart_data.h"
#include "output/journal_sheet.h"
#include "output/output_progress.h"

namespace kalmet {

// The session's identification, as the header rows show it.
struct TSessionNames {
  std::string field;
  std::string cluster;
  std::string well;
};

struct TExportResult {
  int rows = 0;  // sheet rows written, header rows included
  // The source had more rows than a worksheet holds: the rows that fit were written and
  // `warning` says so.
  bool cut = false;
  std::string warning;
};

class TWorkbookExport {
 public:
  // Called before each source row (done of total), so that a window can repaint and
  // show progress; false stops the export (TOutputCancelled).
  using TProgress = TOutputProgress;

  // The font and interior colours (palette indexes) of an event's row by its colour.
  struct TRowColors {
    int font;
    int fill;
  };
  static TRowColors EventRowColors(uint32_t color);

  // Both throw TExportError (the text names the file and the cause) or TOutputCancelled;
  // the file is then left as it was.
  static TExportResult Journal(const TJournalSheet& sheet, const TSessionNames& names,
                               const std::string& fileName, const TProgress& progress = {});
  static TExportResult Grid(const TGridSheet& grid, const TSessionNames& names,
                            const std::string& fileName, const TProgress& progress = {});
  // The data of a graph page's charts, a sheet per chart named after it: a header row
  // (the time column's title, then the series' titles), then a row per X: its moment as a
  // date cell "dd.mm.yyyy hh:mm:ss" (seconds from the start on the start page, where X is
  // no moment; blank where a record number has none) and the series' values (blank for
  // none). A sheet holds what fits of its rows (`cut` and `warning` say so).
  static TExportResult ChartData(const std::vector<graphs::TChartTable>& tables,
                                 const graphs::TXTimeMap& times, graphs::TXKind kind,
                                 const std::string& fileName, const TProgress& progress = {});
};

}  // namespace kalmet
