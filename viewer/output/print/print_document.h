// A printable document made a page at a time: the preview draws only the pages it shows
// and printing draws one page after another, so that no document is ever held whole.
// Pages are drawn in design units of 1/96 inch from the top-left corner of the page's
// printable area; fonts are given in pixels of those units.
#pragma once

#include <QPageLayout>
#include <QString>
#include <functional>

class QPainter;
class QPrinter;

namespace kalmet::output {

class TPrintDocument {
 public:
  virtual ~TPrintDocument() = default;
  // Paper, orientation and margins.
  virtual QPageLayout Layout() const = 0;
  // At least 1.
  virtual int PageCount() const = 0;
  // Draws page (from 0); the painter is in design units at the printable area's corner.
  virtual void PaintPage(QPainter& painter, int page) = 0;
  // The printable area in design units.
  QSizeF PrintableSize() const;
};

// Design units: 96 a inch.
inline constexpr double kDesignDpi = 96;

// Prints pages first..last (from 0, clamped) of document on printer, `copies` times
// (printers that make copies themselves are given the count; a PDF file gets the pages
// that many times over). `progress` (optional) is called before each page; returning
// false stops the job (aborted). Returns false with `error` set when printing failed.
bool PrintDocument(TPrintDocument& document, QPrinter& printer, int copies, int first, int last,
                   QString* error, const std::function<bool(int done, int total)>& progress = {});

// Sets a painter on a device of `dpi` dots an inch to design units.
void ScaleToDesign(QPainter& painter, double dpi);

}  // namespace kalmet::output
