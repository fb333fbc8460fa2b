// A printable document made a page at a time: the preview draws only the pages it shows
// and printing draws one page after another, so that no document is ever held whole.
// Pages are drawn in design units of 1/96 inch from the top-left corner of the page's
// printable area; fonts are given in pixels of those units.
#pragma once

#include <QPageLayout>
#include <QString>
#include <climits>
#include <string>

#include "output/output_progress.h"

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

enum class TPrintOutcome { kDone, kFailed, kCancelled };

// Prints pages first..last (from 0, clamped) of document on printer, `copies` times
// (printers that make copies themselves are given the count; a PDF file gets the pages
// that many times over). `progress` (optional) is called before each page; returning
// false stops the job (aborted). `error` is set when printing failed.
TPrintOutcome PrintDocument(TPrintDocument& document, QPrinter& printer, int copies, int first,
                            int last, QString* error, const TOutputProgress& progress = {});

// Prints pages first..last of document into the PDF file `file`, whole or not at all: into
// a temporary file beside it, checked complete, flushed to disk and renamed over it (a
// symbolic link is written through). A failure (`error`: the file and the cause, such as
// "Нет места на диске") or a stop leaves the file and its folder as they were.
TPrintOutcome PrintDocumentToPdf(TPrintDocument& document, const QString& file, int copies,
                                 QString* error, const TOutputProgress& progress = {},
                                 int first = 0, int last = INT_MAX);

// Whether a PDF file ends as a complete one does: its last cross-reference table where
// "startxref" says and "%%EOF" at the end. A writer that lost bytes (a full disk) leaves a
// file that fails this.
bool PdfFileComplete(const std::string& file);

// Sets a painter on a device of `dpi` dots an inch to design units.
void ScaleToDesign(QPainter& painter, double dpi);

}  // namespace kalmet::output
