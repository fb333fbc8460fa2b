/*
 * Draws a page's charts together as one picture and saves it as PNG, SVG or PDF. The constructor
 * records each chart's offset within the bounding box of all of them; Paint draws each chart at
 * its offset, clipped to its own size, and queues a replot so the widget returns to its screen
 * look. Image and Save scale that screen-sized picture to the requested width. Save writes through
 * TOutputFile, so any failure leaves the target as it was and only fills error.
 */
#include "chart_picture.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QWidget>

#include "output/output_file.h"

namespace kalmet::output {
TChartPicture::TChartPicture(std::vector<QCustomPlot*> charts, QWidget* page)
    : charts_(std::move(charts)) {
  QRect area;
  for (QCustomPlot* c : charts_) {
    // Without a page every chart is placed at the origin, so they overlap.
    const QPoint at = page ? c->mapTo(page, QPoint()) : QPoint();
    places_.push_back(at);
    area |= QRect(at, c->size());
  }
  // Offsets become relative to the union's top-left corner, which is the picture's origin.
  for (QPoint& at : places_) at -= area.topLeft();
  size_ = area.size();
}

void TChartPicture::Paint(QCPPainter& p) const {
  p.fillRect(QRect(QPoint(), size_), Qt::white);
  for (size_t i = 0; i < charts_.size(); ++i) {
    QCustomPlot* chart = charts_[i];
    p.save();
    p.translate(places_[i]);
    p.setClipRect(QRect(QPoint(), chart->size()));
    // Vector mode without caching, so that labels are drawn as shapes and not as cached pictures.
    p.setModes(QCPPainter::pmVectorized | QCPPainter::pmNoCaching);
    chart->toPainter(&p, chart->width(), chart->height());
    p.restore();
    chart->replot(QCustomPlot::rpQueuedReplot);
  }
}

QImage TChartPicture::Image(int width) const {
  if (size_.isEmpty() || width < 1) return {};
  // Example: charts 800×600 saved 400 wide give scale 0.5 and a 400×300 image; the height is never
  // below 1.
  const double scale = double(width) / size_.width();
  QImage image(width, qMax(1, qRound(size_.height() * scale)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QCPPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(scale, scale);
  Paint(p);
  return image;
}

TPrintOutcome TChartPicture::Save(const QString& file, int width, QString* error) const {
  try {
    TOutputFile out(file.toStdString());
    // Fail throws TExportError, which the catch below turns into kFailed and the message in error.
    if (size_.isEmpty() || width < 1) out.Fail("Нет графиков");
    const double scale = double(width) / size_.width();
    const QSize target(width, qMax(1, qRound(size_.height() * scale)));
    const std::optional<TSheetFormat> format = SheetFormatOf(file);
    if (format == TSheetFormat::kPdf) {
      {
        // At 96 dots an inch, so that fonts in points keep their size on screen.
        QPdfWriter pdf(QString::fromStdString(out.TempName()));
        pdf.setCreator(QStringLiteral("Kalmet"));
        pdf.setResolution(96);
        pdf.setPageMargins(QMarginsF());
        // The page is the target size in points: 960×540 units at 96 dpi become 720×405 points.
        pdf.setPageSize(QPageSize(QSizeF(target) * 72.0 / 96.0, QPageSize::Point, QString(),
                                  QPageSize::ExactMatch));
        QCPPainter p;
        if (!p.begin(&pdf)) out.Fail(out.ProbeCause());
        p.scale(scale, scale);
        Paint(p);
      }
      // Checked only after the inner scope has closed the painter and the writer, so the file is
      // finished on disk.
      if (!PdfFileComplete(out.TempName())) out.Fail(out.ProbeCause());
    } else {
      QByteArray bytes;
      if (format == TSheetFormat::kSvg) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setResolution(96);
        svg.setSize(target);
        svg.setViewBox(QRect(QPoint(), target));
        svg.setTitle(QStringLiteral("Kalmet"));
        QCPPainter p(&svg);
        p.scale(scale, scale);
        Paint(p);
      } else {
        // Any extension other than PDF or SVG falls through to PNG.
        bytes = PngBytes(Image(width));
      }
      WritePictureBytes(out, bytes);
    }
    // Commit can throw TExportError too; it is caught below like the other failures.
    out.Commit();
    return TPrintOutcome::kDone;
  } catch (const TExportError& e) {
    if (error) *error = QString::fromStdString(e.what());
    return TPrintOutcome::kFailed;
  }
}

}  // namespace kalmet::output
