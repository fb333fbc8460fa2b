// The print preview: the document's pages drawn one at a time as they are shown (a
// journal of 100,000 rows shows its first page at once), page keys and buttons to move
// through them, zoom, "Печать…" (the print dialog: printer, copies, pages, selection)
// and "Печать в PDF…" (a file chosen by the user).
#pragma once

#include <QDialog>
#include <functional>

#include "print_document.h"

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace kalmet::output {

class TPrintPreview : public QDialog {
  Q_OBJECT

 public:
  // print: prints on the printer the user chose in the print dialog (copies, page range
  // and selection are set on it; a printer that writes a file too), reporting through
  // progress; sets `error` when it failed. selection: whether the print dialog offers
  // "selection".
  using TPrint = std::function<TPrintOutcome(QPrinter& printer, const TOutputProgress& progress,
                                             QString* error)>;
  TPrintPreview(TPrintDocument& document, const QString& title, TPrint print, bool selection,
                QWidget* parent = nullptr);

  int Page() const { return page_; }
  void ShowPage(int page);
  // Draws page of the document into an image `width` pixels wide (white paper).
  static QImage RenderPage(TPrintDocument& document, int page, int width);
  // "Печать в PDF…" into file without asking for it: the whole document with progress
  // and "Отмена"; refuses the session file; a failure shows its box. True when written
  // (Saved, and the preview closes).
  bool SaveToPdf(const QString& file);

  // The session file the document comes from: never written over.
  void SetInputFile(const QString& file) { inputFile_ = file; }
  // Asks for the PDF file's name (tests answer without a dialog); empty: cancelled.
  std::function<QString(const QString& proposed)> AskPdfName;
  // Shows a message box (text, caption); tests record them instead.
  std::function<void(const QString& text, const QString& caption)> Box;

 signals:
  // Sent to a printer.
  void Printed();
  // Written into a file (a PDF).
  void Saved(const QString& file);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();
  void AskAndPrint();
  void AskAndPrintToPdf();

  TPrintDocument& document_;
  QString title_;
  TPrint print_;
  QString inputFile_;
  bool selection_;
  int page_ = 0;
  double zoom_ = 0;  // 0: the page's width fits the window
  QScrollArea* area_;
  QLabel* image_;
  QSpinBox* pageBox_;
  QLabel* countLabel_;
};

}  // namespace kalmet::output
