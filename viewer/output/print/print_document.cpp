/*
 * Turns a TPrintDocument into output: a printer or PDF file through QPrinter, a PNG through an
 * image, or an SVG through QSvgGenerator. Each path takes the page from the document's Layout,
 * moves to the printable area and scales design units to the device before calling PaintPage, so
 * documents draw in one set of units. Every painter created here is a TDocumentPainter, registered
 * while alive, which is how ChartPainterOf recognises it. File output goes to a TOutputFile's
 * temporary name, is checked, and is committed only after.
 */
#include "print_document.h"

#include <fcntl.h>
#include <qcustomplot.h>
#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <memory>
#include <vector>

#include "output/output_file.h"

namespace kalmet::output {

namespace {
// Addresses of the TDocumentPainter objects now alive; only their constructors and destructor
// change it.
std::vector<QPainter*>& DocumentPainters() {
  static std::vector<QPainter*> painters;
  return painters;
}
}  // namespace

class TDocumentPainter : public QCPPainter {
 public:
  TDocumentPainter() { DocumentPainters().push_back(this); }
  explicit TDocumentPainter(QPaintDevice* device) : QCPPainter(device) {
    DocumentPainters().push_back(this);
  }
  // Removes itself so a freed address is never taken for a live painter.
  ~TDocumentPainter() {
    auto& all = DocumentPainters();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }
  TDocumentPainter(const TDocumentPainter&) = delete;
  TDocumentPainter& operator=(const TDocumentPainter&) = delete;
};

QCPPainter* ChartPainterOf(QPainter& p) {
  const auto& all = DocumentPainters();
  // A registered painter was constructed as a TDocumentPainter, which makes the downcast valid;
  // any other painter gives null.
  return std::find(all.begin(), all.end(), &p) != all.end() ? static_cast<TDocumentPainter*>(&p)
                                                            : nullptr;
}

namespace {
// Arial 7.5 (10 pixels at 96 an inch).
QFont FooterFont() {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(10);
  return f;
}
}  // namespace

double FooterHeight() {
  return QFontMetricsF(FooterFont()).height();
}

double DrawFooter(QPainter& p, const TSheetFooter& footer, double width, double height, int page,
                  int pageCount) {
  p.save();
  p.setPen(Qt::black);
  p.setFont(FooterFont());
  const QFontMetricsF fm(p.font());
  // One descent above the bottom edge, so descenders end exactly at the printable area's edge.
  const double baseline = height - fm.descent();
  const QString number = QStringLiteral("стр. %1 из %2").arg(page).arg(pageCount);
  p.drawText(QPointF(0, baseline), footer.file);
  // File name flush left, print date centred and floored to a whole unit, page number flush right,
  // all on one baseline.
  p.drawText(QPointF(std::floor((width - fm.horizontalAdvance(footer.printed)) / 2), baseline),
             footer.printed);
  p.drawText(QPointF(width - fm.horizontalAdvance(number), baseline), number);
  p.restore();
  return fm.height();
}

QSizeF TPrintDocument::PrintableSize() const {
  const QRectF mm = Layout().paintRect(QPageLayout::Millimeter);
  // Millimetres to design units: a 405 mm width is 405 / 25.4 ≈ 15.9 inches, times kDesignDpi
  // units.
  return {mm.width() / 25.4 * kDesignDpi, mm.height() / 25.4 * kDesignDpi};
}

void ScaleToDesign(QPainter& painter, double dpi) {
  // One design unit then spans dpi / kDesignDpi device pixels, so a page draws alike at any
  // resolution.
  painter.scale(dpi / kDesignDpi, dpi / kDesignDpi);
}

TPrintOutcome PrintDocument(TPrintDocument& document, QPrinter& printer, int copies, int first,
                            int last, QString* error, const TOutputProgress& progress) {
  printer.setPageLayout(document.Layout());
  // The origin is then the paint rectangle's corner inside the margins, matching PrintableSize.
  printer.setFullPage(false);
  const int count = document.PageCount();
  // Out-of-range pages are clamped into the document; copies of 0 or less print once.
  first = std::clamp(first, 0, count - 1);
  last = std::clamp(last, first, count - 1);
  copies = std::max(copies, 1);
  // A PDF file has no copies of its own: the pages are repeated.
  int repeat = copies;
  // A printer that makes copies itself gets each page once; otherwise the range is repeated. Three
  // copies of pages 2 to 4 into a PDF give 9 pages.
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    printer.setCopyCount(copies);
    if (printer.supportsMultipleCopies()) repeat = 1;
  }
  TDocumentPainter painter;
  if (!painter.begin(&printer)) {
    if (error) {
      *error =
          printer.outputFileName().isEmpty()
              ? QStringLiteral("Принтер не готов к печати.")
              : QStringLiteral("Не удалось записать файл \"%1\".").arg(printer.outputFileName());
    }
    return TPrintOutcome::kFailed;
  }
  const int total = repeat * (last - first + 1);
  int done = 0;
  for (int copy = 0; copy < repeat; ++copy) {
    for (int page = first; page <= last; ++page, ++done) {
      // Asked before each page with pages done and total; false aborts the job and reports
      // cancellation.
      if (progress && !progress(done, total)) {
        printer.abort();
        painter.end();
        return TPrintOutcome::kCancelled;
      }
      // Every page but the first needs newPage, since begin already opened one.
      if (done > 0 && !printer.newPage()) {
        painter.end();
        if (error) *error = QStringLiteral("Не удалось начать новую страницу печати.");
        return TPrintOutcome::kFailed;
      }
      // save and restore keep one page's scale and settings from piling onto the next.
      painter.save();
      ScaleToDesign(painter, printer.resolution());
      document.PaintPage(painter, page);
      painter.restore();
    }
  }
  if (!painter.end()) {
    if (error) *error = QStringLiteral("Печать не завершена.");
    return TPrintOutcome::kFailed;
  }
  return TPrintOutcome::kDone;
}

TPrintOutcome PrintDocumentToPdf(TPrintDocument& document, const QString& file, int copies,
                                 QString* error, const TOutputProgress& progress, int first,
                                 int last) {
  try {
    TOutputFile out(file.toStdString());
    TPrintOutcome outcome;
    {
      // The printer's PDF engine writes the temporary file and closes it when it ends;
      // it does not report failed writes, so the file is checked afterwards.
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(out.TempName()));
      printer.setCreator(QStringLiteral("Kalmet"));
      QString why;
      outcome = PrintDocument(document, printer, copies, first, last, &why, progress);
    }
    // The printer has left its scope, so the PDF is closed; a cancelled job returns before Commit.
    if (outcome == TPrintOutcome::kCancelled) return outcome;
    // A failed print or a PDF without a sound trailer goes to Fail with the cause ProbeCause
    // finds.
    if (outcome == TPrintOutcome::kFailed || !PdfFileComplete(out.TempName())) {
      out.Fail(out.ProbeCause());
    }
    out.Commit();
    return TPrintOutcome::kDone;
  } catch (const TExportError& e) {
    if (error) *error = QString::fromStdString(e.what());
    return TPrintOutcome::kFailed;
  }
}

std::optional<TSheetFormat> SheetFormatOf(const QString& file) {
  // Matched on the suffix regardless of case; any other suffix, or none, gives no format.
  const QString suffix = QFileInfo(file).suffix().toLower();
  if (suffix == QStringLiteral("pdf")) return TSheetFormat::kPdf;
  if (suffix == QStringLiteral("png")) return TSheetFormat::kPng;
  if (suffix == QStringLiteral("svg")) return TSheetFormat::kSvg;
  return std::nullopt;
}

QImage RenderPage(TPrintDocument& document, int page, int width) {
  const QPageLayout layout = document.Layout();
  const QRectF full = layout.fullRectPoints();
  const QRectF paint = layout.paintRectPoints();
  // Makes the full page exactly width pixels wide, the height following at the same dpi: a 420 mm
  // page (about 1190.6 points, 16.5 inches) at 4961 pixels is about 300 dots an inch.
  const double dpi = width / (full.width() / 72.0);
  QImage image(width, static_cast<int>(full.height() / 72.0 * dpi), QImage::Format_RGB32);
  // Records that resolution in the image, so a saved PNG carries it.
  image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
  image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
  image.fill(Qt::white);
  TDocumentPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Points to pixels: the page draws inside its margins, as on paper.
  p.translate(paint.left() / 72.0 * dpi, paint.top() / 72.0 * dpi);
  ScaleToDesign(p, dpi);
  document.PaintPage(p, page);
  return image;
}

void WriteOutputBytes(const TOutputFile& out, const QByteArray& bytes) {
  // Without O_CREAT the temporary file must already exist; truncation drops whatever it held.
  const int fd = ::open(out.TempName().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) out.Fail(WriteErrorCause(errno));
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    // An interrupted write is retried; a write of zero bytes is reported as a full disk.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      ::close(fd);
      out.Fail(WriteErrorCause(error));
    }
    done += n;
  }
  // close can report a deferred write error, so its result counts too.
  if (::close(fd) != 0) out.Fail(WriteErrorCause(errno));
}

namespace {

QByteArray SvgOf(TPrintDocument& document) {
  const QPageLayout layout = document.Layout();
  const QRectF full = layout.fullRectPoints();
  const QRectF paint = layout.paintRectPoints();
  // One SVG unit per design unit.
  const QSize size(qRound(full.width() / 72.0 * kDesignDpi),
                   qRound(full.height() / 72.0 * kDesignDpi));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setResolution(static_cast<int>(kDesignDpi));
  svg.setSize(size);
  svg.setViewBox(QRect(QPoint(), size));
  svg.setTitle(QStringLiteral("Kalmet"));
  TDocumentPainter p(&svg);
  p.fillRect(QRect(QPoint(), size), Qt::white);
  p.translate(paint.left() / 72.0 * kDesignDpi, paint.top() / 72.0 * kDesignDpi);
  // Only the first page goes into the SVG.
  document.PaintPage(p, 0);
  p.end();
  return bytes;
}

}  // namespace

TPrintOutcome PrintDocumentToPicture(TPrintDocument& document, const QString& file,
                                     TSheetFormat format, QString* error) {
  try {
    TOutputFile out(file.toStdString());
    const QRectF full = document.Layout().fullRectPoints();
    WritePictureBytes(
        out, format == TSheetFormat::kSvg
                 ? SvgOf(document)
                 : PngBytes(RenderPage(document, 0, qRound(full.width() / 72.0 * kPictureDpi))));
    out.Commit();
    return TPrintOutcome::kDone;
  } catch (const TExportError& e) {
    if (error) *error = QString::fromStdString(e.what());
    return TPrintOutcome::kFailed;
  }
}

void WritePictureBytes(const TOutputFile& out, const QByteArray& bytes) {
  // PngBytes returns an empty buffer when encoding fails.
  if (bytes.isEmpty()) out.Fail("Недостаточно памяти");
  WriteOutputBytes(out, bytes);
}

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) return {};
  return bytes;
}

bool PdfFileComplete(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char head[5] = {};
  if (!in.read(head, 5) || std::string_view(head, 5) != "%PDF-") return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // Only the last 1024 bytes, or the whole file if smaller, are searched; trailing blanks and line
  // breaks are dropped before "%%EOF" is required.
  const std::streamoff tailSize = std::min<std::streamoff>(size, 1024);
  std::string tail(static_cast<size_t>(tailSize), '\0');
  in.seekg(size - tailSize);
  if (!in.read(tail.data(), tailSize)) return false;
  const size_t end = tail.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return false;
  tail.resize(end + 1);
  if (!tail.ends_with("%%EOF")) return false;
  // "startxref", the offset of the last cross-reference table, "%%EOF".
  const size_t at = tail.rfind("startxref");
  if (at == std::string::npos) return false;
  size_t i = at + 9;
  while (i < tail.size() && std::isspace(static_cast<unsigned char>(tail[i]))) ++i;
  std::streamoff offset = 0;
  const size_t digits = i;
  // A tail "startxref\n51234\n%%EOF" gives offset 51234; parsing stops once the number reaches the
  // file size, which also keeps it from overflowing, and no digits fail.
  for (; i < tail.size() && std::isdigit(static_cast<unsigned char>(tail[i])); ++i) {
    offset = offset * 10 + (tail[i] - '0');
    if (offset >= size) return false;
  }
  if (i == digits) return false;
  // A writer that lost bytes before the table counted them all the same: the table is
  // then not where the offset says.
  char xref[4] = {};
  in.seekg(offset);
  return in.read(xref, 4) && std::string_view(xref, 4) == "xref";
}

}  // namespace kalmet::output
