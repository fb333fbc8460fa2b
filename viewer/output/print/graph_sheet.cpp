#include "graph_sheet.h"

#include <qcustomplot.h>

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace kalmet::output {
namespace {

constexpr QRgb kPrintAxisGrey = 0x808080;
constexpr double kChartScale = 3;

// Arial 10 (13.3 pixels at 96 an inch).
QFont HeaderFont() {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(13);
  return f;
}

// A chart's look while it is printed, and back after.
class TPrintLook {
 public:
  explicit TPrintLook(QCustomPlot& chart) : chart_(chart) {
    legend_ = chart.legend && chart.legend->visible();
    if (chart.legend) {
      // A compact legend, so that a short slot still shows most of its lines.
      font_ = chart.legend->font();
      icon_ = chart.legend->iconSize();
      spacing_ = chart.legend->rowSpacing();
      QFont small = font_;
      small.setPointSizeF(std::min(font_.pointSizeF() > 0 ? font_.pointSizeF() : 9.0, 7.0));
      chart.legend->setFont(small);
      chart.legend->setIconSize(16, 8);
      chart.legend->setRowSpacing(-2);
      chart.legend->setVisible(true);
    }
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) {
      if (!axis) continue;
      pens_.push_back(axis->basePen());
      QPen grey = axis->basePen();
      grey.setColor(QColor::fromRgb(kPrintAxisGrey));
      axis->setBasePen(grey);
    }
  }
  ~TPrintLook() {
    if (chart_.legend) {
      chart_.legend->setVisible(legend_);
      chart_.legend->setFont(font_);
      chart_.legend->setIconSize(icon_);
      chart_.legend->setRowSpacing(spacing_);
    }
    size_t i = 0;
    for (QCPAxis* axis : {chart_.xAxis, chart_.yAxis}) {
      if (axis && i < pens_.size()) axis->setBasePen(pens_[i++]);
    }
  }

 private:
  QCustomPlot& chart_;
  bool legend_ = false;
  QFont font_;
  QSize icon_;
  int spacing_ = 0;
  std::vector<QPen> pens_;
};

}  // namespace

std::string TGraphSheet::HeaderText(const std::string& title, const std::string& startTime,
                                    const std::string& field, const std::string& cluster,
                                    const std::string& well) {
  return title + startTime + ",  Месторождение: " + field + ",  Куст: " + cluster +
         ",  Скважина: " + well;
}

TGraphSheet::TGraphSheet(std::vector<QCustomPlot*> charts, std::string header)
    : charts_(std::move(charts)), header_(std::move(header)) {}

QPageLayout TGraphSheet::Layout() const {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5),
                     QPageLayout::Millimeter);
}

void TGraphSheet::PaintPage(QPainter& p, int) {
  const QSizeF size = PrintableSize();
  const double W = size.width(), H = size.height();
  const double mx = std::round(W * 3 / 100), my = std::round(H * 3 / 100);
  const double w = W - 2 * mx;
  const int n = std::max<int>(1, static_cast<int>(charts_.size()));
  const double s = std::floor((H - 2 * my) / n);

  p.setPen(Qt::black);
  p.setFont(HeaderFont());
  const QString header = QString::fromStdString(header_);
  const double textWidth = QFontMetricsF(p.font()).horizontalAdvance(header);
  p.drawText(QPointF(std::floor((w - textWidth) / 2),
                     std::floor(my / 2) + QFontMetricsF(p.font()).ascent()),
             header);

  for (int i = 0; i < static_cast<int>(charts_.size()); ++i) {
    QCustomPlot* chart = charts_[static_cast<size_t>(i)];
    if (!chart) continue;
    const QRectF slot(mx, i * s + my, w, s);
    TPrintLook look(*chart);
    // The chart lays itself out for the slot's size as on screen, drawn at three times
    // that resolution (about 300 dots an inch on the sheet).
    const QPixmap picture = chart->toPixmap(static_cast<int>(slot.width()),
                                            static_cast<int>(slot.height()), kChartScale);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(slot, picture, QRectF(picture.rect()));
    p.restore();
  }
}

QPageLayout TPaintedSheet::Layout() const {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter);
}

void TPaintedSheet::PaintPage(QPainter& p, int) {
  const QSizeF room = PrintableSize();
  QSizeF size = shown_.isEmpty() ? room : shown_.scaled(room, Qt::KeepAspectRatio);
  const QRectF rect(QPointF((room.width() - size.width()) / 2, 0), size);
  if (paint_) paint_(p, rect);
}

}  // namespace kalmet::output
