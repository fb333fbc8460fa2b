/*
 * Turns the page shown in the main window into output: a printout or preview, a PDF or picture
 * file, an Excel workbook, chart data in XLSX or CSV, or a clipboard image. Each entry point reads
 * the current tab index, builds a sheet or print document for that page, asks for a file name
 * through replaceable function members, and checks the name with TOutputFile::InputRefusal before
 * writing. Long work runs under TBusy, which counts running outputs in busy_. StopForClose uses
 * that count to cancel the work and put off closing the window until the last output ends.
 * Messages go through box_ and failures are also written with WriteLog.
 */
#include "output_actions.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "chart_picture.h"
#include "chart_view.h"
#include "frame_journal.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "graph_sheet.h"
#include "graphs/chart_data.h"
#include "journal_report.h"
#include "main_window.h"
#include "output/setup_compare_sheet.h"
#include "output/workbook_export.h"
#include "output/workbook_writer.h"
#include "pie_chart.h"
#include "pie_page.h"
#include "print_preview.h"
#include "progress_window.h"
#include "qt_text.h"
#include "session/file_log.h"
#include "setup_pages.h"
#include "setup_report.h"

namespace kalmet::shell {
namespace {

// Characters a file name cannot hold become "_".
QString FileNamePart(QString text) {
  // The pattern replaces slashes, backslash, colon, asterisk, question mark, double quote, angle
  // brackets, pipe and control characters 0–31. For example, "A/B: 1 " becomes "A_B_ 1" after the
  // final trim.
  text.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1F]")),
               QStringLiteral("_"));
  return text.trimmed();
}

// How an export in the window ended: cancelled from its progress window, failed with the
// text the user reads, or done (neither).
struct TExportRun {
  // Both fields left at their defaults mean the export finished.
  bool cancelled = false;
  QString failure;
};

// Runs work, an export into file, under the busy cursor and sorts how it ended.
template <class Work>
TExportRun RunExport(const QString& file, Work&& work) {
  TExportRun run;
  // The cursor is restored after the try block, so it comes back on success, cancel and the caught
  // failures alike.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  try {
    work();
  } catch (const TOutputCancelled&) {
    run.cancelled = true;
  } catch (const TExportError& e) {
    run.failure = Q(e.what());
  } catch (const std::exception& e) {
    run.failure = Q(ExportFailureText(file.toStdString(), e.what()));
  }
  QApplication::restoreOverrideCursor();
  return run;
}

// A print document with the sheet it reads kept alive beside it.
template <class Document, class Sheet>
class TOwningDocument : public output::TPrintDocument {
 public:
  // sheet_ is declared before document_, so it is built first and document_ can bind to *sheet_.
  // Destruction runs in reverse, so the document goes before the sheet it reads.
  template <class... Args>
  TOwningDocument(std::unique_ptr<Sheet> sheet, Args&&... args)
      : sheet_(std::move(sheet)), document_(*sheet_, std::forward<Args>(args)...) {}
  QPageLayout Layout() const override { return document_.Layout(); }
  int PageCount() const override { return document_.PageCount(); }
  void PaintPage(QPainter& painter, int page) override { document_.PaintPage(painter, page); }
  Document& Inner() { return document_; }

 private:
  std::unique_ptr<Sheet> sheet_;
  Document document_;
};

// The legend of a chart as printed: its data series shown that hold points, titled as the
// page titles them.
std::vector<output::TLegendLine> LegendOf(QCustomPlot* plot) {
  // A plot that is not a TChartView yields an empty legend. A series is skipped unless it has the
  // Data role, is active, holds points and has a title that is not blank after trimming.
  std::vector<output::TLegendLine> lines;
  const auto* chart = qobject_cast<graphs::TChartView*>(plot);
  if (!chart) return lines;
  const auto& series = chart->Chart().Series;
  for (size_t k = 0; k < series.size(); ++k) {
    const graphs::TSeries& s = series[k];
    if (s.Role != graphs::TSeriesRole::Data || !s.Active || s.Points.empty()) continue;
    const QString title = QString::fromStdString(s.Title).trimmed();
    if (title.isEmpty()) continue;
    lines.push_back({title, QColor::fromRgb(s.Color), s.Dashed});
  }
  return lines;
}

}  // namespace

TOutputActions::TOutputActions(TMainWindow& window, TBox box)
    : QObject(&window), window_(window), box_(std::move(box)) {
  // The Ask and Open members default to Qt dialogs and desktop services. Callers treat a null
  // member like a cancelled dialog.
  AskSaveName = [this](const QString& proposed) {
    return QFileDialog::getSaveFileName(&window_, QStringLiteral("в Excel"), proposed,
                                        QStringLiteral("Книга Excel (*.xlsx)"));
  };
  AskFileName = [this](const QString& caption, const QString& proposed, const QString& filter) {
    return QFileDialog::getSaveFileName(&window_, caption, proposed, filter);
  };
  // The width is asked between 200 and 20000 pixels in steps of 100. A cancelled dialog returns 0,
  // which SaveChart takes as stop.
  AskWidth = [this](int proposed) {
    bool ok = false;
    const int width = QInputDialog::getInt(&window_, QStringLiteral("Сохранить график"),
                                           QStringLiteral("Ширина рисунка, пикселей:"), proposed,
                                           200, 20000, 100, &ok);
    return ok ? width : 0;
  };
  OpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

TOutputActions::~TOutputActions() = default;

QString TOutputActions::DocumentName() const {
  const SessionContext& ctx = window_.Engine().ctx;
  // A well name of "12/3" becomes "12_3". An empty name, or one made only of spaces, falls back to
  // "Kalmet".
  QString well = FileNamePart(Q(ctx.sWellName));
  if (well.isEmpty()) well = QStringLiteral("Kalmet");
  const int index = window_.PageControl()->currentIndex();
  // An index outside 0 to kPageCount−1 takes the name of page 0.
  QString page = QString::fromUtf8(
      graphs::PageInfo(static_cast<TPage>(index >= 0 && index < kPageCount ? index : 0)).Document);
  // On the setups page the name gets the comparison title plus " - сравнение", or the plain page
  // title. Either way the result reads "well - page - title".
  if (index == kPageSetups) {
    const int slot = window_.Setups()->currentIndex();
    const TSetupGridModel* model = slot >= 0 ? &window_.Setups()->GridModel(slot) : nullptr;
    if (model && model->ComparePage()) {
      page += QStringLiteral(" - ") + FileNamePart(Q(model->ComparePage()->Title)) +
              QStringLiteral(" - сравнение");
    } else if (model && model->Page()) {
      page += QStringLiteral(" - ") + FileNamePart(Q(model->Page()->Title()));
    }
  }
  return well + QStringLiteral(" - ") + page;
}

QString TOutputActions::ProposedWorkbookName() const {
  return QDir(window_.WorkDir()).filePath(DocumentName() + QStringLiteral(".xlsx"));
}

void TOutputActions::ExportExcel() {
  // The status text is set first and cleared on every way out. After a finished export SavedStatus
  // replaces it.
  const int page = window_.PageControl()->currentIndex();
  QLabel* status = window_.StatusPanel();
  status->setText(QStringLiteral("Экспорт в Excel"));
  const SessionContext& ctx = window_.Engine().ctx;
  const TSessionNames names{ctx.sFieldName, ctx.sClusterName, ctx.sWellName};
  // The setup grid as shown: under a comparison both sessions' values side by side.
  std::unique_ptr<TGridSheet> grid;
  // The setups page exports the grid as shown: the two-session comparison when one is open,
  // otherwise the plain page.
  if (page == kPageSetups) {
    const int slot = window_.Setups()->currentIndex();
    const TSetupGridModel* model = slot >= 0 ? &window_.Setups()->GridModel(slot) : nullptr;
    if (model && model->ComparePage()) {
      grid = std::make_unique<TSetupCompareSheet>(
          *model->ComparePage(), model->ShownCompareRows(),
          QFileInfo(window_.Setups()->ComparisonFileA()).fileName().toStdString(),
          QFileInfo(window_.Setups()->ComparisonFileB()).fileName().toStdString());
    } else if (model && model->Page()) {
      grid = std::make_unique<TSetupGridSheet>(*model->Page());
    }
    if (!grid) {
      status->clear();
      box_(QStringLiteral("На странице уставок нет таблицы для экспорта."),
           QStringLiteral("в Excel"));
      return;
    }
  } else if (graphs::PageInfo(static_cast<TPage>(page)).Graph) {
    status->clear();
    ExportChartData(true);
    return;
  } else if (page != kPageJournal) {
    status->clear();
    return;
  }
  QString file = AskSaveName ? AskSaveName(ProposedWorkbookName()) : QString();
  if (file.isEmpty()) {
    status->clear();
    return;
  }
  // A name ending otherwise gets ".xlsx" appended, so "report.xls" becomes "report.xls.xlsx".
  if (!file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) file += QStringLiteral(".xlsx");
  // A non-empty refusal text stops the export before anything is written.
  if (const std::string refusal =
          TOutputFile::InputRefusal(window_.Engine().sessionFile, file.toStdString());
      !refusal.empty()) {
    status->clear();
    box_(Q(refusal), QStringLiteral("в Excel"));
    return;
  }

  // The window repaints and shows how far the export is, with "Отмена".
  const TBusy busy(*this);
  // progress is declared after busy, so it is destroyed first. TBusy's destructor, which may close
  // the window, therefore runs after the progress window is gone.
  output::TProgressWindow progress(&window_, QStringLiteral("в Excel"),
                                   QStringLiteral("Строка %1 из %2"));
  TExportResult result;
  const TExportRun run = RunExport(file, [&] {
    if (grid) {
      result = TWorkbookExport::Grid(*grid, names, file.toStdString(), progress.Callback());
    } else {
      // The journal sheet is built inside the work, so building it also runs under the busy cursor
      // and its exceptions are sorted by RunExport.
      const TJournalRowsSheet sheet(window_.FrameJournal()->Model().Rows());
      result = TWorkbookExport::Journal(sheet, names, file.toStdString(), progress.Callback());
    }
  });
  status->clear();
  if (run.cancelled) {
    status->setText(QStringLiteral("Экспорт в Excel отменён"));
    return;
  }
  if (!run.failure.isEmpty()) {
    WriteLog("[acExcelExecute] " + run.failure.toStdString());
    box_(run.failure, QStringLiteral("Ошибка экспорта в Excel"));
    return;
  }
  ExportSaved(file, result, QStringLiteral("в Excel"), true);
}

void TOutputActions::ExportSaved(const QString& file, const TExportResult& result,
                                 const QString& caption, bool openBook) {
  // The folder of the saved file becomes the working folder that the next file dialog proposes.
  SavedStatus(file);
  window_.SetWorkDir(QFileInfo(file).absolutePath());
  // When the result reports cut, its warning is shown before the book is opened.
  if (result.cut) box_(Q(result.warning), caption);
  // The failure message appears only when OpenUrl exists and returns false. A null OpenUrl skips
  // opening silently.
  if (openBook && OpenUrl && !OpenUrl(QUrl::fromLocalFile(file))) {
    box_(QStringLiteral("Книга записана в файл \"%1\", но открыть её не удалось: нет "
                        "программы для файлов .xlsx.")
             .arg(QDir::toNativeSeparators(file)),
         caption);
  }
}

output::TSheetFooter TOutputActions::Footer() const {
  // The footer holds the session file name and the print time, formatted as day.month.year
  // hours:minutes.
  return {QFileInfo(Q(window_.Engine().sessionFile)).fileName(),
          QStringLiteral("Напечатано: ") +
              QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"))};
}

void TOutputActions::SavedStatus(const QString& file) {
  window_.StatusPanel()->setText(QStringLiteral("Сохранено: ") + QDir::toNativeSeparators(file));
}

bool TOutputActions::StopForClose() {
  // Returns true when an output is running; the caller should then not close now. The close is
  // remembered, the running progress window is cancelled and an open preview is rejected, so the
  // output unwinds on its own.
  if (busy_ == 0) return false;
  closeAfter_ = true;
  if (output::TProgressWindow* p = output::TProgressWindow::Running()) p->Cancel();
  if (preview_) preview_->reject();
  return true;
}

TOutputActions::TBusy::TBusy(TOutputActions& actions) : actions_(actions) {
  // busy_ counts nested outputs, so a print started from inside another output keeps the window
  // open until both end.
  ++actions_.busy_;
}

TOutputActions::TBusy::~TBusy() {
  // The window asked to close while the output ran: it closes once the output is over.
  if (--actions_.busy_ == 0 && actions_.closeAfter_) {
    actions_.closeAfter_ = false;
    QTimer::singleShot(0, &actions_.window_, &QWidget::close);
  }
}

// Gives the first contiguous run of selected top-level journal rows. Child lines and rows that map
// to −1 are ignored. For example, selected rows {3, 4, 5, 8} give {3, 5}, and row 8 is dropped. An
// empty selection gives {−1, −1}.
std::pair<int, int> TOutputActions::JournalSelection() const {
  const auto* tree = window_.FrameJournal()->Tree();
  const auto& model = window_.FrameJournal()->Model();
  std::set<int> rows;
  if (tree->selectionModel()) {
    for (const QModelIndex& i : tree->selectionModel()->selectedRows()) {
      if (!model.IsChildLine(i)) rows.insert(model.RowOf(i));
    }
  }
  rows.erase(-1);
  if (rows.empty()) return {-1, -1};
  const int first = *rows.begin();
  int last = first;
  while (rows.count(last + 1)) ++last;
  return {first, last};
}

// Gives the 1-based page rows that have any selected cell, sorted and without duplicates. Several
// selected cells in one row collapse into one entry through the set. Grid rows for which PageRow
// returns a negative value are skipped. For example, cells in grid rows 0 and 2 that map to page
// rows 0 and 2 give {1, 3}.
std::vector<int> TOutputActions::SetupSelection() const {
  std::set<int> rows;
  const int slot = window_.Setups()->currentIndex();
  if (QTableView* grid = window_.Setups()->ActiveGrid(); grid && grid->selectionModel()) {
    // The page's own rows (a compared grid also shows rows of the other session only).
    const TSetupGridModel& model = window_.Setups()->GridModel(slot);
    for (const QModelIndex& i : grid->selectionModel()->selectedIndexes()) {
      if (const int row = model.PageRow(i.row()); row >= 0) rows.insert(row + 1);
    }
  }
  return {rows.begin(), rows.end()};
}

std::vector<QCustomPlot*> TOutputActions::ShownCharts(int page) const {
  // The charts shown on the page, top to bottom; none when none holds a point. Graph pages
  // still waiting for their fill after an open are filled first.
  window_.Graphs()->FinishFills();
  // A page index with no widget yields no charts.
  QWidget* widget = window_.PageControl()->widget(page);
  std::vector<QCustomPlot*> charts;
  bool data = false;
  if (!widget) return charts;
  for (QCustomPlot* c : widget->findChildren<QCustomPlot*>()) {
    // Hidden charts and charts of zero height are left out of the picture.
    if (c->isHidden() || !c->isVisibleTo(widget) || c->height() <= 0) continue;
    charts.push_back(c);
    for (int i = 0; i < c->plottableCount(); ++i) {
      if (auto* d = c->plottable(i)->interface1D(); d && d->dataCount() > 0) data = true;
    }
  }
  // Charts that are shown but all empty count as nothing to print.
  if (!data) return {};
  // The charts are sorted by their top edge in page coordinates, so a printout follows their order
  // on screen.
  std::sort(charts.begin(), charts.end(), [widget](QCustomPlot* a, QCustomPlot* b) {
    return a->mapTo(widget, QPoint()).y() < b->mapTo(widget, QPoint()).y();
  });
  return charts;
}

bool TOutputActions::HasSelection(int page) const {
  // Only the journal and the setups pages can print a selection.
  if (page == kPageJournal) return JournalSelection().first >= 0;
  if (page == kPageSetups) return !SetupSelection().empty();
  return false;
}

// Returns null with why set when the page has nothing to print. It returns null and leaves why
// untouched for the pie page without a chart and for any other page.
std::unique_ptr<output::TPrintDocument> TOutputActions::Document(int page, bool selection,
                                                                 QString* why) {
  const SessionContext& ctx = window_.Engine().ctx;
  const output::TReportHeader header{{ctx.sFieldName, ctx.sClusterName, ctx.sWellName},
                                     ctx.sStartGraphTime};
  switch (page) {
    case kPageJournal: {
      auto sheet = std::make_unique<TJournalRowsSheet>(window_.FrameJournal()->Model().Rows());
      const int count = sheet->RowCount();
      // Without a selection all rows are printed, from 0 to count−1. An empty journal becomes {−1,
      // −1} rather than the range 0 to −1.
      auto [first, last] = selection ? JournalSelection() : std::pair{0, count - 1};
      if (!selection && count == 0) first = last = -1;
      auto report = std::make_unique<TOwningDocument<output::TJournalReport, TJournalRowsSheet>>(
          std::move(sheet), header, first, last);
      report->Inner().SetFooter(Footer());
      return report;
    }
    case kPageSetups: {
      const int slot = window_.Setups()->currentIndex();
      const TSetup* setup = slot >= 0 ? window_.Setups()->GridModel(slot).Page() : nullptr;
      if (!setup) {
        if (why) *why = QStringLiteral("На странице уставок нет таблицы для печати.");
        return nullptr;
      }
      // Without a selection the list stays empty.
      std::vector<int> rows = selection ? SetupSelection() : std::vector<int>{};
      // A selection of nothing prints no row rather than every row.
      if (selection && rows.empty()) rows.push_back(-1);
      return std::make_unique<TOwningDocument<output::TSetupReport, TSetupGridSheet>>(
          std::make_unique<TSetupGridSheet>(*setup), header, std::move(rows));
    }
    case kPageGraph5:
    case kPageGraphArchive:
    case kPageGraphHour:
    case kPageGraphStart:
    case kPageCommonChart: {
      std::vector<QCustomPlot*> charts = ShownCharts(page);
      if (charts.empty()) {
        if (why) {
          *why = QStringLiteral("На странице \"%1\" нет графиков для печати.")
                     .arg(window_.PageControl()->tabText(page));
        }
        return nullptr;
      }
      // legends is built while charts is still filled, and its entries line up with the charts by
      // index.
      std::vector<std::vector<output::TLegendLine>> legends;
      for (QCustomPlot* chart : charts) legends.push_back(LegendOf(chart));
      auto sheet = std::make_unique<output::TGraphSheet>(
          std::move(charts),
          output::TGraphSheet::HeaderText(graphs::PageInfo(static_cast<TPage>(page)).PrintTitle,
                                          ctx.sStartGraphTime, ctx.sFieldName, ctx.sClusterName,
                                          ctx.sWellName));
      sheet->SetLegends(std::move(legends));
      sheet->SetFooter(Footer());
      return sheet;
    }
    case kPagePie: {
      // The picture is painted from the live pie chart, so that chart must outlive the returned
      // sheet.
      TPieChart* chart = window_.Pie() ? window_.Pie()->Chart() : nullptr;
      if (!chart) return nullptr;
      // The same header as the graph sheets, under the page's title.
      auto sheet = std::make_unique<output::TPaintedSheet>(
          QSizeF(chart->size()),
          [chart](QPainter& painter, const QRectF& rect) { chart->Paint(painter, rect); },
          output::TGraphSheet::HeaderText(graphs::PageInfo(kPagePie).Document, "", ctx.sFieldName,
                                          ctx.sClusterName, ctx.sWellName));
      sheet->SetFooter(Footer());
      return sheet;
    }
    default:
      return nullptr;
  }
}

void TOutputActions::Print() {
  const int page = window_.PageControl()->currentIndex();
  QString why;
  // The preview always shows the whole page. A selection document is built only when the printer
  // dialog asks for one.
  std::unique_ptr<output::TPrintDocument> document = Document(page, false, &why);
  if (!document) {
    if (!why.isEmpty()) box_(why, QStringLiteral("Печать"));
    return;
  }
  // The preview is titled after the page printed.
  const QString title = DocumentName();
  const TBusy busy(*this);
  output::TPrintPreview preview(
      *document, title,
      [this, page, &document](QPrinter& printer, const TOutputProgress& progress, QString* error) {
        const bool selection = printer.printRange() == QPrinter::Selection;
        std::unique_ptr<output::TPrintDocument> chosen;
        if (selection) chosen = Document(page, true, nullptr);
        output::TPrintDocument& d = chosen ? *chosen : *document;
        int first = 0, last = d.PageCount() - 1;
        // The dialog's page numbers are 1-based. A range of 2 to 4 prints pages with indexes 1 to
        // 3.
        if (printer.printRange() == QPrinter::PageRange) {
          first = printer.fromPage() - 1;
          last = printer.toPage() - 1;
        }
        // Into a file the way "Печать в PDF…" writes one: whole or not at all.
        const output::TPrintOutcome outcome =
            printer.outputFormat() == QPrinter::PdfFormat
                ? output::PrintDocumentToPdf(d, printer.outputFileName(), printer.copyCount(),
                                             error, progress, first, last)
                : output::PrintDocument(d, printer, printer.copyCount(), first, last, error,
                                        progress);
        if (outcome == output::TPrintOutcome::kFailed) {
          WriteLog("[acPrintExecute] Exception: " + error->toStdString());
        }
        return outcome;
      },
      HasSelection(page), &window_);
  preview.SetInputFile(Q(window_.Engine().sessionFile));
  preview.Box = box_;
  connect(&preview, &output::TPrintPreview::Saved, this, &TOutputActions::SavedStatus);
  // preview_ lets StopForClose reject the dialog while it runs, and it is cleared once the preview
  // returns. ShowPreview, when set, replaces the modal exec.
  preview_ = &preview;
  if (ShowPreview) {
    ShowPreview(preview);
  } else {
    preview.exec();
  }
  preview_ = nullptr;
}

// Prints the named page to a file and returns the error text, or an empty string when it succeeds.
// A setup page is named as the setups name, a colon and its number. With prefix "X:", "X:2"
// selects setup page index 1, while "X:0" and "X:abc" are refused.
QString TOutputActions::PrintPageToFile(const QString& page, const QString& file, int copies) {
  int index = -1;
  int setupPage = 0;
  // The pages the command line names, as the page table names them; the setup pages by
  // their number.
  QStringList names;
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    if (!p.Name) continue;
    const QString name = QString::fromLatin1(p.Name);
    if (p.Index == kPageSetups) {
      names << name + QStringLiteral(":N");
      continue;
    }
    names << name;
    // The setups entry is skipped before this comparison, so the bare setups name without a number
    // counts as unknown.
    if (page == name) index = p.Index;
  }
  const QString setupPrefix = QString::fromLatin1(graphs::PageInfo(kPageSetups).Name) + ':';
  if (page.startsWith(setupPrefix)) {
    bool ok = false;
    setupPage = page.mid(setupPrefix.size()).toInt(&ok);
    if (!ok || setupPage < 1) {
      return QStringLiteral("Неверный номер страницы уставок: \"%1\"")
          .arg(page.mid(setupPrefix.size()));
    }
    index = kPageSetups;
  }
  if (index < 0) {
    const QString last = names.takeLast();
    // The last accepted name is joined with "или" and the others with commas.
    return QStringLiteral("Неизвестная страница \"%1\" (ожидается %2 или %3)")
        .arg(page, names.join(QStringLiteral(", ")), last);
  }
  QTabWidget* pages = window_.PageControl();
  // The engine's rule, which the window's tabs follow; the name tells apart the pages
  // that share a caption (the archive page and the measurement chart).
  if (!graphs::PageShown(window_.Engine().ctx, static_cast<TPage>(index))) {
    return QStringLiteral("Страница \"%1\" (%2) для этого сеанса не показывается")
        .arg(pages->tabText(index), page);
  }
  if (index == kPageSetups) {
    const TSetupCollection* setups = window_.Engine().dicts.Setups.get();
    const TSetup* setup = setups ? setups->Page(setupPage - 1) : nullptr;
    if (!setup) {
      return QStringLiteral("В сеансе страниц уставок: %1, страницы %2 нет")
          .arg(setups ? setups->PageCount() : 0)
          .arg(setupPage);
    }
    // The setup slot is chosen before the tab switches, so the page opens on the right table.
    window_.Setups()->setCurrentIndex(setup->Slot());
  }
  pages->setCurrentIndex(index);
  window_.PageControlChange();
  // processEvents lets the switched page lay out and fill before Document reads which charts are
  // visible and how high they are.
  QCoreApplication::processEvents();
  QString why;
  std::unique_ptr<output::TPrintDocument> document = Document(index, false, &why);
  if (!document) return why;
  QString error;
  const std::optional<output::TSheetFormat> format = output::SheetFormatOf(file);
  // A picture format writes the picture and ignores copies. A PDF name, or a name with no known
  // format, goes to PDF with copies.
  if (format && *format != output::TSheetFormat::kPdf) {
    output::PrintDocumentToPicture(*document, file, *format, &error);
  } else {
    output::PrintDocumentToPdf(*document, file, copies, &error);
  }
  return error;
}

}  // namespace kalmet::shell

namespace kalmet::shell {

std::vector<QCustomPlot*> TOutputActions::PictureCharts(int page, const QString& caption) {
  std::vector<QCustomPlot*> charts;
  // A page that is not a graph page gets no charts and gets the same message as an empty graph
  // page.
  if (graphs::PageInfo(static_cast<TPage>(page)).Graph) charts = ShownCharts(page);
  if (charts.empty()) {
    box_(QStringLiteral("На странице \"%1\" нет графиков.")
             .arg(window_.PageControl()->tabText(page)),
         caption);
  }
  return charts;
}

void TOutputActions::SaveChart() {
  const QString caption = QStringLiteral("Сохранить график");
  const int page = window_.PageControl()->currentIndex();
  QWidget* widget = window_.PageControl()->widget(page);
  std::vector<QCustomPlot*> charts = PictureCharts(page, caption);
  if (charts.empty()) return;
  // The picture is built before the dialogs, so its size can propose the width.
  output::TChartPicture picture(std::move(charts), widget);
  QString file =
      AskFileName ? AskFileName(caption, QDir(window_.WorkDir()).filePath(DocumentName() + ".png"),
                                QStringLiteral("Рисунок PNG (*.png);;Рисунок SVG (*.svg);;"
                                               "Документ PDF (*.pdf)"))
                  : QString();
  if (file.isEmpty()) return;
  // A name with no known picture extension gets ".png", so "chart" becomes "chart.png".
  if (!output::SheetFormatOf(file)) file += QStringLiteral(".png");
  if (const std::string refusal =
          TOutputFile::InputRefusal(window_.Engine().sessionFile, file.toStdString());
      !refusal.empty()) {
    box_(Q(refusal), caption);
    return;
  }
  // The proposed width is twice the natural width, so 800 pixels proposes 1600. Without AskWidth
  // the natural width is used.
  const int width = AskWidth ? AskWidth(2 * picture.Size().width()) : picture.Size().width();
  if (width <= 0) return;
  const TBusy busy(*this);
  // The cursor is set here and not through RunExport, because Save reports failure through its
  // outcome and error text instead of by throwing.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  QString error;
  const output::TPrintOutcome outcome = picture.Save(file, width, &error);
  QApplication::restoreOverrideCursor();
  if (outcome != output::TPrintOutcome::kDone) {
    WriteLog("[acSaveChart] " + error.toStdString());
    box_(error, caption);
    return;
  }
  // The working folder changes only after a successful save.
  window_.SetWorkDir(QFileInfo(file).absolutePath());
  SavedStatus(file);
}

void TOutputActions::CopyChart() {
  const int page = window_.PageControl()->currentIndex();
  QWidget* widget = window_.PageControl()->widget(page);
  std::vector<QCustomPlot*> charts = PictureCharts(page, QStringLiteral("Копировать"));
  if (charts.empty()) return;
  const output::TChartPicture picture(std::move(charts), widget);
  // The copy uses the natural width, with no dialog, no busy count and no error path.
  QApplication::clipboard()->setImage(picture.Image(picture.Size().width()));
  window_.StatusPanel()->setText(QStringLiteral("График скопирован в буфер обмена"));
}

void TOutputActions::ExportChartData(bool open) {
  const QString caption = QStringLiteral("Экспорт данных графика");
  const int page = window_.PageControl()->currentIndex();
  graphs::TGraphPageView* view = window_.Graphs()->ViewAt(page);
  // A page without a graph view is left silently, because ExportExcel only sends graph pages here.
  if (!view) return;
  // The fills are finished before HasData, so a page still waiting for its fill is not reported as
  // empty.
  window_.Graphs()->FinishFills();
  if (!view->HasData()) {
    box_(QStringLiteral("На странице \"%1\" нет данных графиков.")
             .arg(window_.PageControl()->tabText(page)),
         caption);
    return;
  }
  // The page as it is now: the charts shown, their series toggles, the visible range.
  // (The charts hold the series; the page's model keeps the rest.)
  graphs::TPageModel model = view->Model();
  // The model's chart list is rebuilt from the live chart views, and Shown is taken from each
  // view's hidden state.
  model.Charts.clear();
  for (int i = 0; i < view->ChartCount(); ++i) {
    const graphs::TChartView* chart = view->Chart(i);
    model.Charts.push_back(chart->Chart());
    model.Charts.back().Shown = !chart->isHidden();
  }
  graphs::TChartDataSelection selection;
  const graphs::TXRange keys = view->Window();
  // The bounds are ordered after FromKey, so XFrom never exceeds XTo even if FromKey reverses
  // their order.
  selection.XFrom = std::min(view->FromKey(keys.Min), view->FromKey(keys.Max));
  selection.XTo = std::max(view->FromKey(keys.Min), view->FromKey(keys.Max));
  // Takes holds model by reference, so model must live until the export ends, which it does as a
  // local of this method.
  selection.Takes = [&model](size_t c, size_t k) {
    return model.Charts[c].Shown && model.Charts[c].Series[k].Active;
  };
  QString file =
      AskFileName ? AskFileName(caption, QDir(window_.WorkDir()).filePath(DocumentName() + ".xlsx"),
                                QStringLiteral("Книга Excel (*.xlsx);;Текст CSV (*.csv)"))
                  : QString();
  if (file.isEmpty()) return;
  // A name ending neither in ".csv" nor ".xlsx" gets ".xlsx" appended.
  const bool csv = file.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  if (!csv && !file.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
    file += QStringLiteral(".xlsx");
  }
  if (const std::string refusal =
          TOutputFile::InputRefusal(window_.Engine().sessionFile, file.toStdString());
      !refusal.empty()) {
    box_(Q(refusal), caption);
    return;
  }
  const TBusy busy(*this);
  output::TProgressWindow progress(&window_, caption, QStringLiteral("Точка %1 из %2"));
  const graphs::TXTimeMap times(window_.Engine().ctx, model);
  TExportResult result;
  const TExportRun run = RunExport(file, [&] {
    if (csv) {
      // The CSV is written to the temporary name. The stream is closed on leaving the inner block,
      // before Commit.
      TOutputFile out(file.toStdString());
      {
        std::ofstream stream(out.TempName(), std::ios::binary | std::ios::trunc);
        graphs::WriteChartCsv(model, times, selection, stream);
        stream.flush();
        if (!stream) out.Fail(out.ProbeCause());
      }
      out.Commit();
    } else {
      // Only the workbook route reports progress through the progress window's callback.
      result = TWorkbookExport::ChartData(graphs::ChartTables(model, selection), times, model.XKind,
                                          file.toStdString(), progress.Callback());
    }
  });
  window_.StatusPanel()->clear();
  if (run.cancelled) {
    window_.StatusPanel()->setText(QStringLiteral("Экспорт отменён"));
    return;
  }
  if (!run.failure.isEmpty()) {
    WriteLog("[acChartData] " + run.failure.toStdString());
    box_(run.failure, caption);
    return;
  }
  // result stays default for a CSV. Only an XLSX is opened afterwards, and only when the caller
  // asked for it.
  ExportSaved(file, result, caption, open && !csv);
}

}  // namespace kalmet::shell
