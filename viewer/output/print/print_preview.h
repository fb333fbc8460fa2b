// The print preview: the document's pages drawn one at a time as they are shown (a
// journal of 100,000 rows shows its first page at once), page keys and buttons to move
// through them, zoom, "Печать…" (the print dialog: printer, copies, pages, selection)
// and "Печать в PDF…" (a file chosen by the user).
#pragma once

#include <QDialog>
#include <functional>

#include "print_document.h"

class QLabel;
class QProgressDialog;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace kalmet::output {

class TPrintPreview : public QDialog {
  Q_OBJECT

 public:
  // Called before each printed page; false stops the job.
  using TProgress = std::function<bool(int done, int total)>;
  // print: prints on the printer the user chose in the print dialog (copies, page range
  // and selection are set on it), reporting through progress; returns an error text or
  // empty. selection: whether the print dialog offers "selection".
  using TPrint = std::function<QString(QPrinter& printer, const TProgress& progress)>;
  TPrintPreview(TPrintDocument& document, const QString& title, TPrint print, bool selection,
                QWidget* parent = nullptr);

  int Page() const { return page_; }
  void ShowPage(int page);
  // Draws page of the document into an image `width` pixels wide (white paper).
  static QImage RenderPage(TPrintDocument& document, int page, int width);
  // "Печать в PDF…" without asking: the whole document into file; error text or empty.
  QString PrintToPdf(const QString& file);

 signals:
  void Printed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();
  void AskAndPrint();
  void AskAndPrintToPdf();
  // A progress window for a long job (shown after a moment, with a cancel button).
  TProgress Progress(QProgressDialog& dialog);

  TPrintDocument& document_;
  QString title_;
  TPrint print_;
  bool selection_;
  int page_ = 0;
  double zoom_ = 0;  // 0: the page's width fits the window
  QScrollArea* area_;
  QLabel* image_;
  QSpinBox* pageBox_;
  QLabel* countLabel_;
};

// Prints a document as the "Печать" action does when no dialog is wanted: to a PDF file.
QString PrintDocumentToPdf(TPrintDocument& document, const QString& file, int copies,
                           const std::function<bool(int, int)>& progress = {});

}  // namespace kalmet::output
