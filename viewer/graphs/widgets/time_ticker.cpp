/*
 * Labels and steps the ticks of a chart's X axis by mapping each axis key back to the page's X
 * through FromKey and asking the shared time axis for the text of that moment. generate records
 * the span of the visible range before the base generator runs, because the base calls
 * getTickLabel for each tick and those labels read that span. A Time axis keeps the date-time
 * base's calendar steps; any other kind uses the plain numeric ticker's steps and tick vector, and
 * without a time axis every label is empty.
 */
#include "time_ticker.h"

namespace kalmet::graphs {

TTimeTicker::TTimeTicker(TXKind kind, double keyOffset, double keyScale)
    : kind_(kind),
      keyOffset_(keyOffset),
      keyScale_(keyScale),
      axis_(std::make_shared<TTimeAxis>(kind)) {
  setDateTimeSpec(Qt::UTC);
}

void TTimeTicker::generate(const QCPRange& range, const QLocale& locale, QChar formatChar,
                           int precision, QVector<double>& ticks, QVector<double>* subTicks,
                           QVector<QString>* tickLabels) {
  // Measured before the base call; with no time axis the span is zero.
  spanSeconds_ = axis_ ? axis_->SpanSeconds(FromKey(range.lower), FromKey(range.upper)) : 0;
  QCPAxisTickerDateTime::generate(range, locale, formatChar, precision, ticks, subTicks,
                                  tickLabels);
}

double TTimeTicker::getTickStep(const QCPRange& range) {
  if (kind_ == TXKind::Time) return QCPAxisTickerDateTime::getTickStep(range);
  return QCPAxisTicker::getTickStep(range);
}

int TTimeTicker::getSubTickCount(double tickStep) {
  if (kind_ == TXKind::Time) return QCPAxisTickerDateTime::getSubTickCount(tickStep);
  return QCPAxisTicker::getSubTickCount(tickStep);
}

QString TTimeTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
  if (!axis_) return {};
  return QString::fromStdString(axis_->TickText(FromKey(tick), spanSeconds_));
}

QVector<double> TTimeTicker::createTickVector(double tickStep, const QCPRange& range) {
  if (kind_ == TXKind::Time) return QCPAxisTickerDateTime::createTickVector(tickStep, range);
  return QCPAxisTicker::createTickVector(tickStep, range);
}

}  // namespace kalmet::graphs
