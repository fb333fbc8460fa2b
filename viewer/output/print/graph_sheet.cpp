#include "graph_sheet.h"

#include <qcustomplot.h>

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <utility>

namespace kalmet::output {
namespace {

constexpr QRgb kPrintAxisGrey = 0x808080;
// Pictures (a painter that is not QCustomPlot's) at three times the design resolution.
constexpr double kChartScale = 3;
// Between the header, the charts and the footer, and around a legend.
constexpr double kGap = 4;
constexpr double kLegendIcon = 20;

// Arial 10 (13.3 pixels at 96 an inch).
QFont HeaderFont() {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(13);
  return f;
}

QFont SmallFont() {
  QFont f = HeaderFont();
  f.setPixelSize(10);
  return f;
}

// A font in points becomes the same size in pixels of the design units. A font in points
// is sized by the device's resolution and then scaled once more by the painter's transform
// to design units (on a 1200-dpi printer 12.5 times too large); a pixel size follows the
// transform alone, and QCustomPlot's layout measures it as the screen does.
QFont DesignFont(QFont f) {
  if (f.pointSizeF() > 0) f.setPixelSize(std::max(1, qRound(f.pointSizeF() * kDesignDpi / 72)));
  return f;
}

// A chart's look while it is printed, and back after: no legend of its own (the sheet
// draws one beside it), grey axis lines, and for vectors its fonts in design pixels.
class TPrintLook {
 public:
  TPrintLook(QCustomPlot& chart, bool vectors) : chart_(chart) {
    if (chart.legend) {
      legend_ = chart.legend->visible();
      chart.legend->setVisible(false);
    }
    for (QCPAxis* axis : {chart.xAxis, chart.yAxis}) {
      if (!axis) continue;
      pens_.push_back(axis->basePen());
      QPen grey = axis->basePen();
      grey.setColor(QColor::fromRgb(kPrintAxisGrey));
      axis->setBasePen(grey);
    }
    if (!vectors) return;
    for (QCPAxisRect* rect : chart.axisRects()) {
      for (QCPAxis* axis : rect->axes()) {
        Keep([axis] { return axis->tickLabelFont(); },
             [axis](const QFont& f) { axis->setTickLabelFont(f); });
        Keep([axis] { return axis->labelFont(); },
             [axis](const QFont& f) { axis->setLabelFont(f); });
      }
    }
    for (QCPLayoutElement* e : chart.plotLayout()->elements(true)) {
      if (auto* text = qobject_cast<QCPTextElement*>(e)) {
        Keep([text] { return text->font(); }, [text](const QFont& f) { text->setFont(f); });
      }
    }
    for (int i = 0; i < chart.itemCount(); ++i) {
      if (auto* text = qobject_cast<QCPItemText*>(chart.item(i))) {
        Keep([text] { return text->font(); }, [text](const QFont& f) { text->setFont(f); });
      }
    }
  }
  ~TPrintLook() {
    if (chart_.legend) chart_.legend->setVisible(legend_);
    size_t i = 0;
    for (QCPAxis* axis : {chart_.xAxis, chart_.yAxis}) {
      if (axis && i < pens_.size()) axis->setBasePen(pens_[i++]);
    }
    for (auto& [set, font] : fonts_) set(font);
  }
  TPrintLook(const TPrintLook&) = delete;
  TPrintLook& operator=(const TPrintLook&) = delete;

 private:
  template <class Get, class Set>
  void Keep(Get get, Set set) {
    const QFont font = get();
    fonts_.emplace_back(set, font);
    set(DesignFont(font));
  }

  QCustomPlot& chart_;
  bool legend_ = false;
  std::vector<QPen> pens_;
  std::vector<std::pair<std::function<void(const QFont&)>, QFont>> fonts_;
};

// Draws a chart into rect: as vectors on a QCustomPlot painter, as a picture otherwise.
void DrawChart(QPainter& p, QCustomPlot& chart, const QRectF& rect) {
  QCPPainter* vectors = ChartPainterOf(p);
  const TPrintLook look(chart, vectors != nullptr);
  const int w = static_cast<int>(rect.width()), h = static_cast<int>(rect.height());
  p.save();
  if (vectors) {
    // The chart lays itself out for the slot's size and draws in design units; no label
    // cache (cached labels are pictures).
    p.translate(rect.topLeft());
    p.setClipRect(QRectF(0, 0, w, h));
    vectors->setModes(QCPPainter::pmVectorized | QCPPainter::pmNoCaching);
    chart.toPainter(vectors, w, h);
  } else {
    // At three times the slot's resolution (about 300 dots an inch on the sheet).
    const QPixmap picture = chart.toPixmap(w, h, kChartScale);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect, picture, QRectF(picture.rect()));
  }
  p.restore();
  // Back to the widget's own size and look.
  chart.replot(QCustomPlot::rpQueuedReplot);
}

double LegendWidth(const std::vector<TLegendLine>& lines) {
  const QFontMetricsF fm(SmallFont());
  double w = 0;
  for (const TLegendLine& l : lines) w = std::max(w, fm.horizontalAdvance(l.title));
  return w > 0 ? kLegendIcon + 3 * kGap + w : 0;
}

// The legend lines from the top of rect down, as many as fit.
void DrawLegend(QPainter& p, const std::vector<TLegendLine>& lines, const QRectF& rect) {
  p.save();
  p.setFont(SmallFont());
  const QFontMetricsF fm(p.font());
  const double step = fm.height() + 2;
  double y = rect.top() + kGap;
  for (const TLegendLine& l : lines) {
    if (y + fm.height() > rect.bottom()) break;
    const double middle = y + fm.height() / 2;
    QPen pen(l.color, 1.5);
    if (l.dashed) pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.drawLine(QPointF(rect.left() + kGap, middle),
               QPointF(rect.left() + kGap + kLegendIcon, middle));
    p.setPen(Qt::black);
    p.drawText(QPointF(rect.left() + 2 * kGap + kLegendIcon, y + fm.ascent()), l.title);
    y += step;
  }
  p.restore();
}

// The header centred at the top; returns its height.
double DrawHeader(QPainter& p, const std::string& header, double width) {
  if (header.empty()) return 0;
  p.save();
  p.setPen(Qt::black);
  p.setFont(HeaderFont());
  const QFontMetricsF fm(p.font());
  const QString text = QString::fromStdString(header);
  p.drawText(
      QPointF(std::max(0.0, std::floor((width - fm.horizontalAdvance(text)) / 2)), fm.ascent()),
      text);
  p.restore();
  return fm.height();
}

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

std::vector<TLegendLine> TGraphSheet::LegendOf(size_t chart) const {
  if (chart < legends_.size()) return legends_[chart];
  std::vector<TLegendLine> lines;
  QCustomPlot* c = charts_[chart];
  for (int i = 0; c && i < c->graphCount(); ++i) {
    const QCPGraph* g = c->graph(i);
    if (!g->visible() || g->name().isEmpty() || g->dataCount() == 0) continue;
    lines.push_back({g->name(), g->pen().color(), g->pen().style() != Qt::SolidLine});
  }
  return lines;
}

void TGraphSheet::PaintPage(QPainter& p, int) {
  const QSizeF size = PrintableSize();
  const double W = size.width(), H = size.height();
  const double mx = std::round(W * 3 / 100);
  const double w = W - 2 * mx;
  const double top = DrawHeader(p, header_, W) + kGap;
  const double bottom = H - DrawFooter(p, footer_, W, H, 1, 1) - kGap;
  const int n = std::max<int>(1, static_cast<int>(charts_.size()));
  const double s = std::floor((bottom - top) / n);

  std::vector<std::vector<TLegendLine>> legends;
  double legendWidth = 0;
  for (size_t i = 0; i < charts_.size(); ++i) {
    legends.push_back(LegendOf(i));
    legendWidth = std::max(legendWidth, LegendWidth(legends.back()));
  }
  legendWidth = std::min(legendWidth, std::floor(w / 5));
  for (size_t i = 0; i < charts_.size(); ++i) {
    if (!charts_[i]) continue;
    const QRectF slot(mx, top + double(i) * s, w - legendWidth, s);
    DrawChart(p, *charts_[i], slot);
    DrawLegend(p, legends[i], QRectF(slot.right(), slot.top(), legendWidth, s));
  }
}

QPageLayout TPaintedSheet::Layout() const {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                     QPageLayout::Millimeter);
}

void TPaintedSheet::PaintPage(QPainter& p, int) {
  const QSizeF printable = PrintableSize();
  const double top = header_.empty() ? 0 : DrawHeader(p, header_, printable.width()) + kGap;
  const double bottom = printable.height() -
                        DrawFooter(p, footer_, printable.width(), printable.height(), 1, 1) - kGap;
  const QSizeF room(printable.width(), bottom - top);
  const QSizeF size = shown_.isEmpty() ? room : shown_.scaled(room, Qt::KeepAspectRatio);
  const QRectF rect(QPointF((room.width() - size.width()) / 2, top), size);
  if (paint_) paint_(p, rect);
}

}  // namespace kalmet::output
