// The window's output actions: "в Excel" (the journal view or the active setup grid as a
// workbook, saved where the user says and opened with the desktop's application) and
// "Печать" (the active page in a print preview, printed on a printer or to a PDF file);
// also the command line's printing of a page straight to a PDF file.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QCustomPlot;

namespace kalmet {
struct TExportResult;
}  // namespace kalmet

namespace kalmet::output {
struct TSheetFooter;
class TPrintDocument;
class TPrintPreview;
}  // namespace kalmet::output

namespace kalmet::shell {

class TMainWindow;

class TOutputActions : public QObject {
  Q_OBJECT

 public:
  using TBox = std::function<void(const QString& text, const QString& caption)>;
  TOutputActions(TMainWindow& window, TBox box);
  ~TOutputActions() override;

  // "в Excel": the journal view or the setup grid; on a graph page its chart data.
  void ExportExcel();
  void Print();
  // "Сохранить график…": the graph page as shown, as a PNG, SVG or PDF file by the
  // extension chosen, at a chosen width.
  void SaveChart();
  // "Копировать" (Ctrl+C on a graph page): the page as shown, as a picture on the
  // clipboard.
  void CopyChart();
  // "Экспорт данных графика…": the visible series of the graph page in its visible range,
  // to .xlsx (a sheet per chart) or .csv (chart, series, x, time, value). `open`: the
  // workbook is then opened with the desktop's application ("в Excel").
  void ExportChartData(bool open = false);
  // Shows the page named as the command line names it (journal, five, archive, hour,
  // pie, start, setups:N, common) and prints it as "Печать" does into a file in the format
  // of its extension: PDF, or PNG or SVG (a graph page or the pie, checked by the caller).
  // Empty, or the reason it could not (also a page the session does not show).
  QString PrintPageToFile(const QString& page, const QString& file, int copies);

  // What a document of the active page is named: the well and the page (a setup page with
  // its title), as the print preview is titled.
  QString DocumentName() const;
  // The file name proposed for a workbook of the active page: the document name + ".xlsx".
  QString ProposedWorkbookName() const;
  // Asks where to save (tests answer without a dialog); empty: cancelled.
  std::function<QString(const QString& proposed)> AskSaveName;
  // Asks where to save a picture or chart data (caption, proposed name, filter).
  std::function<QString(const QString& caption, const QString& proposed, const QString& filter)>
      AskFileName;
  // Asks the width of a saved picture in pixels (proposed: twice the page's); 0: cancelled.
  std::function<int(int proposed)> AskWidth;
  // Opens a written workbook with the desktop's application.
  std::function<bool(const QUrl& url)> OpenUrl;
  // Shows the print preview (tests look at it instead); empty: the modal dialog.
  std::function<void(output::TPrintPreview& preview)> ShowPreview;

  // The window is closing: an output under way (export, preview, printing, PDF) is
  // stopped, leaving its file as it was, and the window closes once it is over. False
  // when nothing was under way.
  bool StopForClose();

 private:
  // The print document of a page, or null (the text says why) for one that cannot be
  // printed. selection: only the selected rows of the journal or setup grid.
  std::unique_ptr<output::TPrintDocument> Document(int page, bool selection, QString* why);
  // The journal rows of the first run of selected top-level rows ({-1, -1}: none).
  std::pair<int, int> JournalSelection() const;
  std::vector<int> SetupSelection() const;
  std::vector<QCustomPlot*> ShownCharts(int page) const;
  // The charts of a graph page on screen; none (and a box) when it has none.
  std::vector<QCustomPlot*> PictureCharts(int page, const QString& caption);
  bool HasSelection(int page) const;
  // The footer of printed sheets: the session file and the time of printing.
  output::TSheetFooter Footer() const;
  // "Сохранено: <file>" in the status panel.
  void SavedStatus(const QString& file);
  // The end of an export that was written: the status, the work folder, a box for rows cut
  // off, and with openBook the workbook opened (a box when no program opens .xlsx).
  void ExportSaved(const QString& file, const TExportResult& result, const QString& caption,
                   bool openBook);

  // Marks an output under way for its scope.
  class TBusy {
   public:
    explicit TBusy(TOutputActions& actions);
    ~TBusy();
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

   private:
    TOutputActions& actions_;
  };

  TMainWindow& window_;
  TBox box_;
  int busy_ = 0;
  bool closeAfter_ = false;
  QPointer<output::TPrintPreview> preview_;
};

}  // namespace kalmet::shell
