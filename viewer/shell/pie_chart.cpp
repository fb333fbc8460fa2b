#include "pie_chart.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

#include "qt_text.h"

namespace kalmet::shell {
namespace {

QColor Rgb(uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

constexpr double kLegendTop = 14;  // the legend's top, below the title
constexpr double kMargin = 10;

// Where a slice's mark sits: the point on the rim at its middle angle, pushed outward.
QPointF OnCircle(const QPointF& centre, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  // Angles run counter-clockwise from three o'clock; screen Y grows downward.
  return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

}  // namespace

QString PiePercentText(double percent) {
  // Whole percents print without decimals; others with one, decimal comma.
  const double rounded = std::round(percent * 10.0) / 10.0;
  QString text = std::fabs(rounded - std::round(rounded)) < 1e-9
                     ? QString::number(static_cast<long long>(std::llround(rounded)))
                     : QString::number(rounded, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
  return text + QStringLiteral(" %");
}

TPieChart::TPieChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ChartPie"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setToolTip(QStringLiteral("Щелчок или стрелки \u2190 \u2192 поворачивают диаграмму"));
}

void TPieChart::SetData(graphs::TPieData data) {
  data_ = std::move(data);
  update();
}

void TPieChart::Clear() {
  graphs::ClearPie(data_);
  update();
}

void TPieChart::Rotate(double degrees) {
  rotation_ = std::fmod(rotation_ + degrees, 360.0);
  if (rotation_ < 0) rotation_ += 360.0;
  update();
}

void TPieChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, QRectF(rect()));
}

void TPieChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Rotate(kRotationStep);
  QWidget::mousePressEvent(event);
}

void TPieChart::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Space) {
    Rotate(kRotationStep);
  } else if (event->key() == Qt::Key_Left) {
    Rotate(-kRotationStep);
  } else {
    QWidget::keyPressEvent(event);
  }
}

void TPieChart::Paint(QPainter& painter, const QRectF& rect) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillRect(rect, Qt::white);
  painter.setClipRect(rect);

  QFont base = painter.font();
  // Sizes follow the target: the same proportions on screen and on paper.
  const double unit = std::max(8.0, std::min(rect.width(), rect.height()) / 60.0);
  base.setPixelSize(static_cast<int>(std::lround(std::clamp(unit * 1.1, 11.0, 16.0))));
  painter.setFont(base);
  const QFontMetricsF fm(base);

  // Title, centred on top.
  double top = rect.top() + kMargin;
  if (!data_.Title.empty()) {
    QFont titleFont = base;
    titleFont.setBold(true);
    titleFont.setPixelSize(base.pixelSize() + 3);
    painter.setFont(titleFont);
    const QFontMetricsF tfm(titleFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(rect.left(), top, rect.width(), tfm.height()), Qt::AlignCenter,
                     Q(data_.Title));
    top += tfm.height();
    painter.setFont(base);
  }

  const auto& slices = data_.Slices;
  const double total = data_.Total();

  // Legend on the left: a colour square and the slice's text per line, in a framed box;
  // with shares, a right-aligned percent column before the names.
  QStringList names, shares;
  for (size_t i = 0; i < slices.size(); ++i) {
    names << Q(slices[i].Name);
    shares << (data_.LegendPercent ? PiePercentText(data_.Percent(i)) : QString());
  }
  double legendRight = rect.left();
  if (!names.isEmpty()) {
    const double box = fm.height() * 0.75, line = fm.height() * 1.35, gap = fm.height() * 0.5;
    double shareWidth = 0, nameWidth = 0;
    for (const QString& t : shares) shareWidth = std::max(shareWidth, fm.horizontalAdvance(t));
    for (const QString& t : names) nameWidth = std::max(nameWidth, fm.horizontalAdvance(t));
    // At most a third of the width; longer names are elided.
    nameWidth = std::min(nameWidth, rect.width() / 3.0);
    const double shareColumn = shareWidth > 0 ? shareWidth + gap : 0;
    const QRectF frame(rect.left() + kMargin, top + kLegendTop,
                       fm.height() * 0.4 + box + gap + shareColumn + nameWidth + fm.height() * 0.6,
                       line * names.size() + fm.height() * 0.5);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    for (int i = 0; i < names.size(); ++i) {
      const double y = frame.top() + fm.height() * 0.25 + line * i;
      const QRectF swatch(frame.left() + fm.height() * 0.4, y + (line - box) / 2, box, box);
      painter.setPen(QPen(Qt::black, 1));
      painter.setBrush(Rgb(slices[size_t(i)].Color));
      painter.drawRect(swatch);
      painter.setPen(Qt::black);
      double x = swatch.right() + gap;
      if (shareColumn > 0) {
        painter.drawText(QRectF(x, y, shareWidth, line), Qt::AlignRight | Qt::AlignVCenter,
                         shares[i]);
        x += shareColumn;
      }
      painter.drawText(QRectF(x, y, nameWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(names[i], Qt::ElideRight, nameWidth));
    }
    legendRight = frame.right();
  }

  // The pie fills what is left, with room around it for the marks.
  const QRectF area(legendRight + kMargin, top + kMargin, rect.right() - legendRight - 2 * kMargin,
                    rect.bottom() - top - 2 * kMargin);
  const double markRoom = fm.height() * 2.2 + fm.horizontalAdvance(QStringLiteral("100 %"));
  const double radius = std::max(
      10.0, std::min(area.width() - 2 * markRoom, area.height() - 2 * fm.height() * 3.0) / 2.0);
  const QPointF centre = area.center();
  const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

  if (total <= 0) {
    // Nothing to share out: the outline alone, so the page does not look broken.
    painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.restore();
    return;
  }

  // Slices, counter-clockwise from the rotation angle; a thin white line parts them.
  double angle = rotation_;
  struct Mark {
    double middle;
    QString text;
  };
  std::vector<Mark> marks;
  for (size_t i = 0; i < slices.size(); ++i) {
    const double span = slices[i].Value / total * 360.0;
    if (span <= 0) continue;
    painter.setPen(QPen(Qt::white, std::max(1.0, radius / 150.0)));
    painter.setBrush(Rgb(slices[i].Color));
    if (span >= 360.0 - 1e-9) {
      painter.drawEllipse(circle);
    } else {
      painter.drawPie(circle, static_cast<int>(std::lround(angle * 16)),
                      static_cast<int>(std::lround(span * 16)));
    }
    marks.push_back({angle + span / 2, data_.MarksPercent
                                           ? PiePercentText(data_.Percent(i))
                                           : QString::number(std::llround(slices[i].Value))});
    angle += span;
  }
  painter.setPen(QPen(QColor(80, 80, 80), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(circle);

  // Marks: a framed label outside the rim, joined to its slice by a leader line.
  for (const Mark& m : marks) {
    const QPointF rim = OnCircle(centre, radius, m.middle);
    const QPointF out = OnCircle(centre, radius + fm.height() * 1.2, m.middle);
    const QSizeF size(fm.horizontalAdvance(m.text) + fm.height() * 0.6, fm.height() * 1.2);
    const double c = std::cos(m.middle * std::numbers::pi / 180.0);
    const double s = std::sin(m.middle * std::numbers::pi / 180.0);
    // The label's nearest side or corner touches the leader's end.
    const QPointF topLeft(out.x() - size.width() / 2 + c * size.width() / 2,
                          out.y() - size.height() / 2 - s * size.height() / 2);
    const QRectF label(topLeft, size);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.drawLine(rim, out);
    painter.setBrush(QColor(255, 255, 225));
    painter.drawRect(label);
    painter.setPen(Qt::black);
    painter.drawText(label, Qt::AlignCenter, m.text);
  }
  painter.restore();
}

}  // namespace kalmet::shell
