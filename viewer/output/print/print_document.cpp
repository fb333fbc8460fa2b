#include "print_document.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace kalmet::output {

QSizeF TPrintDocument::PrintableSize() const {
  const QRectF mm = Layout().paintRect(QPageLayout::Millimeter);
  return {mm.width() / 25.4 * kDesignDpi, mm.height() / 25.4 * kDesignDpi};
}

void ScaleToDesign(QPainter& painter, double dpi) {
  painter.scale(dpi / kDesignDpi, dpi / kDesignDpi);
}

bool PrintDocument(TPrintDocument& document, QPrinter& printer, int copies, int first, int last,
                   QString* error, const std::function<bool(int, int)>& progress) {
  printer.setPageLayout(document.Layout());
  printer.setFullPage(false);
  const int count = document.PageCount();
  first = std::clamp(first, 0, count - 1);
  last = std::clamp(last, first, count - 1);
  copies = std::max(copies, 1);
  // A PDF file has no copies of its own: the pages are repeated.
  int repeat = copies;
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    printer.setCopyCount(copies);
    if (printer.supportsMultipleCopies()) repeat = 1;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (error) {
      *error =
          printer.outputFileName().isEmpty()
              ? QStringLiteral("Принтер не готов к печати.")
              : QStringLiteral("Не удалось записать файл \"%1\".").arg(printer.outputFileName());
    }
    return false;
  }
  const int total = repeat * (last - first + 1);
  int done = 0;
  for (int copy = 0; copy < repeat; ++copy) {
    for (int page = first; page <= last; ++page, ++done) {
      if (progress && !progress(done, total)) {
        printer.abort();
        painter.end();
        if (error) *error = QStringLiteral("Печать прервана.");
        return false;
      }
      if (done > 0 && !printer.newPage()) {
        painter.end();
        if (error) *error = QStringLiteral("Не удалось начать новую страницу печати.");
        return false;
      }
      painter.save();
      ScaleToDesign(painter, printer.resolution());
      document.PaintPage(painter, page);
      painter.restore();
    }
  }
  if (!painter.end()) {
    if (error) *error = QStringLiteral("Печать не завершена.");
    return false;
  }
  return true;
}

}  // namespace kalmet::output
