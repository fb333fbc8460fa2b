// The ticks of a time or record-number axis, labelled with the moment at each tick from the
// page's time axis: time over date. A time axis steps in calendar units (whole minutes,
// hours, days); a record-number or slice-position axis steps in round numbers of its own X
// and labels each tick with the moment of the record or slice there. The screen and the
// printed sheet draw the same charts, so both label alike.
#pragma once

#include <qcustomplot.h>

#include <memory>

#include "graphs/time_axis.h"

namespace kalmet::graphs {

class TTimeTicker : public QCPAxisTickerDateTime {
 public:
  // Keys on the axis are (X - offset) * scale of the page's X.
  TTimeTicker(TXKind kind, double keyOffset, double keyScale);

  void SetTimeAxis(std::shared_ptr<const TTimeAxis> axis) { axis_ = std::move(axis); }

  void generate(const QCPRange& range, const QLocale& locale, QChar formatChar, int precision,
                QVector<double>& ticks, QVector<double>* subTicks,
                QVector<QString>* tickLabels) override;

 protected:
  double getTickStep(const QCPRange& range) override;
  int getSubTickCount(double tickStep) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override;
  QVector<double> createTickVector(double tickStep, const QCPRange& range) override;

 private:
  double FromKey(double k) const { return k / keyScale_ + keyOffset_; }

  TXKind kind_;
  double keyOffset_, keyScale_;
  std::shared_ptr<const TTimeAxis> axis_;
  double spanSeconds_ = 0;  // of the range being labelled
};

}  // namespace kalmet::graphs
