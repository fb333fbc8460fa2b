/*
 * Shows one page of a print document at a time and prints or saves it. A toolbar of page buttons,
 * a page spin box, zoom buttons and the print and PDF buttons sits over a scroll area whose single
 * label holds the current page as a pixmap. ShowPage clamps the page and keeps the spin box in
 * step, and Render draws only that page, fitted to the viewport when zoom_ is 0. AskAndPrint hands
 * the printer chosen in the print dialog to the print_ callback, and SaveToPdf writes through
 * PrintDocumentToPdf. Both refuse the session file, both show failures through Box, and on success
 * both emit Printed or Saved and close the dialog.
 */
#include "print_preview.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "output/output_file.h"
#include "progress_window.h"

namespace kalmet::output {

// Forwards to the namespace-level RenderPage, which the qualified name reaches past this member;
// the tests render pages through this static.
QImage TPrintPreview::RenderPage(TPrintDocument& document, int page, int width) {
  return output::RenderPage(document, page, width);
}

TPrintPreview::TPrintPreview(TPrintDocument& document, const QString& title, TPrint print,
                             bool selection, QWidget* parent)
    : QDialog(parent),
      document_(document),
      title_(title),
      print_(std::move(print)),
      selection_(selection) {
  // Defaults to real dialogs; since they are public members, a test can replace both after
  // construction, before any button is used.
  AskPdfName = [this](const QString& proposed) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Печать в PDF"), proposed,
                                        QStringLiteral("Документ PDF (*.pdf)"));
  };
  Box = [this](const QString& text, const QString& caption) {
    QMessageBox::critical(this, caption, text);
  };
  setWindowTitle(QStringLiteral("Предварительный просмотр: ") + title);
  resize(1000, 760);
  auto* bar = new QHBoxLayout;
  // Makes a tool button on the toolbar row and connects its click to the given lambda.
  auto button = [&](const QString& text, const QString& hint, auto slot) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(hint);
    connect(b, &QToolButton::clicked, this, slot);
    bar->addWidget(b);
    return b;
  };
  button(QStringLiteral("|<"), QStringLiteral("Первая страница (Home)"), [this] { ShowPage(0); });
  button(QStringLiteral("<"), QStringLiteral("Пред. страница (PgUp)"),
         [this] { ShowPage(page_ - 1); });
  // PageCount is at least 1, so the range is never empty.
  pageBox_ = new QSpinBox(this);
  pageBox_->setRange(1, document_.PageCount());
  bar->addWidget(pageBox_);
  countLabel_ = new QLabel(QStringLiteral("из %1").arg(document_.PageCount()), this);
  bar->addWidget(countLabel_);
  // ShowPage only calls setValue when the value differs, so this signal does not loop back
  // forever.
  connect(pageBox_, &QSpinBox::valueChanged, this, [this](int v) { ShowPage(v - 1); });
  button(QStringLiteral(">"), QStringLiteral("След. страница (PgDown)"),
         [this] { ShowPage(page_ + 1); });
  button(QStringLiteral(">|"), QStringLiteral("Последняя страница (End)"),
         [this] { ShowPage(document_.PageCount() - 1); });
  bar->addSpacing(16);
  button(QStringLiteral("По ширине"), QStringLiteral("Страница по ширине окна"), [this] {
    zoom_ = 0;
    Render();
  });
  button(QStringLiteral("+"), QStringLiteral("Крупнее (Ctrl++)"), [this] {
    // From fit-to-width the step starts at 100%: the first "+" gives 1.25, then 1.5625 and so on,
    // capped at 4.
    zoom_ = std::min(4.0, (zoom_ > 0 ? zoom_ : 1.0) * 1.25);
    Render();
  });
  button(QStringLiteral("-"), QStringLiteral("Мельче (Ctrl+-)"), [this] {
    // From fit-to-width the first "-" gives 0.8, with 0.2 as the floor.
    zoom_ = std::max(0.2, (zoom_ > 0 ? zoom_ : 1.0) / 1.25);
    Render();
  });
  bar->addStretch();
  auto* printButton = new QPushButton(QStringLiteral("Печать…"), this);
  printButton->setDefault(true);
  connect(printButton, &QPushButton::clicked, this, [this] { AskAndPrint(); });
  bar->addWidget(printButton);
  auto* pdfButton = new QPushButton(QStringLiteral("Печать в PDF…"), this);
  connect(pdfButton, &QPushButton::clicked, this, [this] { AskAndPrintToPdf(); });
  bar->addWidget(pdfButton);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  bar->addWidget(close);

  area_ = new QScrollArea(this);
  area_->setAlignment(Qt::AlignHCenter);
  area_->setBackgroundRole(QPalette::Dark);
  image_ = new QLabel(area_);
  area_->setWidget(image_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(area_);
  // The label has no pixmap yet, so ShowPage renders page 0 even though page_ is already 0.
  ShowPage(0);
}

void TPrintPreview::ShowPage(int page) {
  // Out-of-range requests (Home/End, buttons past either end) land on the first or last page.
  page = std::clamp(page, 0, document_.PageCount() - 1);
  // A missing pixmap counts as a change so that the very first call draws something.
  const bool changed = page != page_ || image_->pixmap().isNull();
  page_ = page;
  // page_ is set before setValue, so the nested ShowPage fired by valueChanged sees no change and
  // does not render a second time.
  if (pageBox_->value() != page + 1) pageBox_->setValue(page + 1);
  if (changed) Render();
}

void TPrintPreview::Render() {
  // fullRectPoints is in points (72 an inch); A4 portrait's 595 points are about 8.26 inches, 793
  // pixels at zoom 1 (96 an inch).
  const double pageWidthInches = document_.Layout().fullRectPoints().width() / 72.0;
  int width =
      zoom_ > 0 ? static_cast<int>(pageWidthInches * 96 * zoom_) : area_->viewport()->width() - 20;
  width = std::max(width, 200);
  // Rendering is synchronous, so the wait cursor covers the whole draw.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  image_->setPixmap(QPixmap::fromImage(RenderPage(document_, page_, width)));
  // The label must take the pixmap's size for the scroll area to scroll over it.
  image_->resize(image_->pixmap().size());
  QApplication::restoreOverrideCursor();
}

void TPrintPreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Once the layout has given the page area its new width.
  if (zoom_ == 0) QTimer::singleShot(0, this, [this] { Render(); });
}

void TPrintPreview::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    // Page keys act whatever modifiers are held, before the Ctrl shortcuts are looked at.
    case Qt::Key_PageDown:
      ShowPage(page_ + 1);
      return;
    case Qt::Key_PageUp:
      ShowPage(page_ - 1);
      return;
    case Qt::Key_Home:
      ShowPage(0);
      return;
    case Qt::Key_End:
      ShowPage(document_.PageCount() - 1);
      return;
    default:
      break;
  }
  if (event->modifiers() & Qt::ControlModifier) {
    // Key_Equal also counts, since Ctrl++ is often typed as Ctrl and the unshifted "=" key.
    if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
      zoom_ = std::min(4.0, (zoom_ > 0 ? zoom_ : 1.0) * 1.25);
      Render();
      return;
    }
    if (event->key() == Qt::Key_Minus) {
      zoom_ = std::max(0.2, (zoom_ > 0 ? zoom_ : 1.0) / 1.25);
      Render();
      return;
    }
    if (event->key() == Qt::Key_P) {
      AskAndPrint();
      return;
    }
  }
  // Every other key, Escape included, goes to QDialog.
  QDialog::keyPressEvent(event);
}

void TPrintPreview::AskAndPrint() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(document_.Layout());
  // The dialog opens on the whole document; setMinMax below limits what the user may enter.
  printer.setFromTo(1, document_.PageCount());
  printer.setCopyCount(1);
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Печать"));
  QAbstractPrintDialog::PrintDialogOptions options =
      QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
  // "Selection" is offered only when the caller asked for it; the print_ callback reads the choice
  // from the printer.
  if (selection_) options |= QAbstractPrintDialog::PrintSelection;
  dialog.setOptions(options);
  dialog.setMinMax(1, document_.PageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  // A printer that writes a file: the file is checked as "Печать в PDF…" checks it.
  const QString file =
      printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
  if (!file.isEmpty()) {
    if (const std::string refusal =
            TOutputFile::InputRefusal(inputFile_.toStdString(), file.toStdString());
        !refusal.empty()) {
      Box(QString::fromStdString(refusal), QStringLiteral("Печать"));
      return;
    }
  }
  TProgressWindow progress(this, QStringLiteral("Печать"), QStringLiteral("Страница %1 из %2"));
  QString error;
  // The progress window lives until this method returns, so its callback stays valid for the whole
  // print_ call.
  const TPrintOutcome outcome = print_(printer, progress.Callback(), &error);
  // A cancelled print shows nothing and keeps the preview open.
  if (outcome == TPrintOutcome::kCancelled) return;
  if (outcome == TPrintOutcome::kFailed) {
    Box(error, QStringLiteral("Печать"));
    return;
  }
  if (file.isEmpty()) {
    emit Printed();
  } else {
    emit Saved(file);
  }
  accept();
}

void TPrintPreview::AskAndPrintToPdf() {
  // The proposed name is the title plus ".pdf"; a cleared AskPdfName or an empty answer does
  // nothing.
  const QString file = AskPdfName ? AskPdfName(title_ + QStringLiteral(".pdf")) : QString();
  if (!file.isEmpty()) SaveToPdf(file);
}

bool TPrintPreview::SaveToPdf(const QString& file) {
  const QString caption = QStringLiteral("Печать в PDF");
  // Checked before the progress window is made, so a refused file gets only the message box.
  if (const std::string refusal =
          TOutputFile::InputRefusal(inputFile_.toStdString(), file.toStdString());
      !refusal.empty()) {
    Box(QString::fromStdString(refusal), caption);
    return false;
  }
  TProgressWindow progress(this, caption, QStringLiteral("Страница %1 из %2"));
  QString error;
  // One copy of the whole document; PrintDocumentToPdf's defaults are pages 0 to INT_MAX, clamped.
  switch (PrintDocumentToPdf(document_, file, 1, &error, progress.Callback())) {
    case TPrintOutcome::kCancelled:
      return false;
    case TPrintOutcome::kFailed:
      Box(error, caption);
      return false;
    case TPrintOutcome::kDone:
      break;
  }
  emit Saved(file);
  // Success closes the preview with accept, after Saved has been emitted.
  accept();
  return true;
}

}  // namespace kalmet::output
