// A printable document made a page at a time: the preview draws only the pages it shows
// and printing draws one page after another, so that no document is ever held whole.
// Pages are drawn in design units of 1/96 inch from the top-left corner of the page's
// printable area; fonts are given in pixels of those units.
#pragma once

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <climits>
#include <optional>
#include <string>

#include "output/output_progress.h"

class QByteArray;
class QPainter;
class QPaintDevice;
class QPrinter;
class QCPPainter;

namespace kalmet {
class TOutputFile;
}  // namespace kalmet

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

// The painter pages are drawn with: QCustomPlot's, so that a graph sheet can draw its charts
// on it as vectors. QPainter has no virtual functions to tell one from the other, so each
// is known while it lives.
class TDocumentPainter;
// The QCustomPlot painter behind p when p is a TDocumentPainter; null otherwise.
QCPPainter* ChartPainterOf(QPainter& p);

// What the bottom line of a printed sheet says: the session file's name and when it was
// printed; the page numbers are added per page.
struct TSheetFooter {
  QString file;
  QString printed;
};

// Draws the footer line across `width` at the bottom of a printable area `height` high:
// the file at the left, the print date in the middle, "стр. N из M" at the right (N and M
// from 1). Returns the height it takes.
double DrawFooter(QPainter& painter, const TSheetFooter& footer, double width, double height,
                  int page, int pageCount);
// The height DrawFooter takes.
double FooterHeight();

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

// What a sheet is written as, by the output file's extension (case aside): ".pdf",
// ".png", ".svg"; none for any other.
enum class TSheetFormat { kPdf, kPng, kSvg };
std::optional<TSheetFormat> SheetFormatOf(const QString& file);

// Page `page` of document as a white picture `width` pixels wide, the whole sheet with its
// margins. Charts are drawn as vectors at that resolution.
QImage RenderPage(TPrintDocument& document, int page, int width);

// The PNG width of a sheet: A4 at 150 dots an inch (landscape: 1754 pixels).
inline constexpr double kPictureDpi = 150;

// Writes the first page of document into `file` as a picture, whole or not at all (as
// PrintDocumentToPdf): PNG at kPictureDpi, or SVG with vector lines and texts as text
// elements. `error` names the file and the cause.
TPrintOutcome PrintDocumentToPicture(TPrintDocument& document, const QString& file,
                                     TSheetFormat format, QString* error);

// Writes all of bytes into the output's temporary file; a failed write fails the output
// (TExportError naming the cause).
void WriteOutputBytes(const TOutputFile& out, const QByteArray& bytes);

// A picture's bytes written as WriteOutputBytes does; empty bytes (the picture could not be
// made) fail the output with "Недостаточно памяти".
void WritePictureBytes(const TOutputFile& out, const QByteArray& bytes);

// The image as PNG bytes; empty when it could not be encoded.
QByteArray PngBytes(const QImage& image);

// Whether a PDF file ends as a complete one does: its last cross-reference table where
// "startxref" says and "%%EOF" at the end. A writer that lost bytes (a full disk) leaves a
// file that fails this.
bool PdfFileComplete(const std::string& file);

// Sets a painter on a device of `dpi` dots an inch to design units.
void ScaleToDesign(QPainter& painter, double dpi);

}  // namespace kalmet::output
