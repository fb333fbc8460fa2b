// Moving a graph page in time: paging, the period menu, the scroll bar both ways, zoom by a
// rectangle, the wheel and keys, its undo, and panning; the value axes refit after each move.
#include <QDateTime>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "chart_view.h"
#include "graph_page_view.h"
#include "session/file_log.h"

namespace kalmet::graphs {
namespace {

// The narrowest time window the zoom goes to, in axis keys: ten seconds, two records or
// positions, a few mains periods of a start.
double MinimumWidth(TXKind kind) {
  switch (kind) {
    case TXKind::Time:
      return 10;
    case TXKind::Number:
      return 2;
    case TXKind::Seconds:
      break;
  }
  return 0.1;
}

}  // namespace

void TGraphPageView::SetRange(TXRange keys) {
  if (!hasData_ || !(keys.Min < keys.Max)) return;
  manual_ = true;
  ApplyRange(keys);
  ReplotAll();
  RetrackMouse();
}

void TGraphPageView::First() {
  Step(TPageStep::First);
}

void TGraphPageView::Last() {
  Step(TPageStep::Last);
}

void TGraphPageView::Prev() {
  Step(TPageStep::Prev);
}

void TGraphPageView::Next() {
  Step(TPageStep::Next);
}

void TGraphPageView::Step(TPageStep step) {
  if (!hasData_ || !bottom_) return;
  const bool back = step == TPageStep::Prev;
  if (info_.PagesByPoints && (back || step == TPageStep::Next)) {
    // Over the points of the first active series of the bottom chart.
    for (const TFitSeries& s : bottom_->FitSeries()) {
      if (!s.Active) continue;
      const auto r = back ? StartPagePrev(s.Points, Window()) : StartPageNext(s.Points, Window());
      if (r) SetRange(*r);
      break;
    }
  } else if (const auto r = StepWindow(Frame(), step)) {
    SetRange(*r);
  } else {
    return;
  }
  CalcScrollBarPos();
  Refit();
}

void TGraphPageView::Period(int amount) {
  if (!hasData_ || !bottom_) return;
  if (model_.XKind != TXKind::Time) return;  // record numbers have no period in time
  // Minutes; hours on the hourly page, which moves only the maximum.
  const double seconds = amount * static_cast<double>(info_.PeriodUnit);
  SetRange(PeriodWindow(Frame(), seconds));
  scrollBar_->setEnabled(true);
  CalcScrollBarPos();
  Refit();
  if (periodMenu_) {
    for (QAction* a : periodMenu_->actions()) a->setChecked(a->data().toInt() == amount);
  }
}

void TGraphPageView::ScrollBarMoved(int pos) {
  if (scrolling_ || !hasData_ || !bottom_) return;
  if (info_.PagesByPoints) {
    for (const TFitSeries& s : bottom_->FitSeries()) {
      if (!s.Active) continue;
      if (const auto r = StartPageAt(s.Points, Window(), pos)) SetRange(*r);
      break;
    }
  } else {
    SetRange(ScrollBarWindow(Frame(), pos, ScrollScale()));
  }
  Refit();
}

void TGraphPageView::StartScrollBar() {
  for (const TFitSeries& s : bottom_->FitSeries()) {
    if (!s.Active) continue;
    if (const auto bar = CalcStartScrollBar(s.Points, Window())) {
      scrollBar_->setRange(0, bar->Maximum);
      scrollBar_->setValue(std::max(bar->Pos, 0));
    }
    return;
  }
}

void TGraphPageView::CalcScrollBarPos() {
  if (!hasData_ || !bottom_ || !scrollBar_->isEnabled()) return;
  scrolling_ = true;
  if (!manual_) {
    scrollBar_->setEnabled(false);
  } else if (info_.PagesByPoints) {
    StartScrollBar();
  } else {
    const TScrollPos p = graphs::CalcScrollBarPos(Frame(), ScrollScale());
    if (p.Kind == TScrollPos::Set) {
      scrollBar_->setValue(p.Pos);
    } else if (p.Kind == TScrollPos::Failed) {
      const std::string tag = std::string("CalcScrollBar") + info_.Tag + "Pos";
      LogFailure(tag.c_str());
    }
  }
  scrolling_ = false;
}

void TGraphPageView::Auto() {
  manual_ = false;
  scrollBar_->setEnabled(false);
  const auto e = DataExtent();
  if (e && e->Min < e->Max) {
    ApplyRange(*e);
  } else if (e) {
    ApplyRange({e->Min - 1, e->Max + 1});
  } else if (model_.XKind == TXKind::Time) {
    // No data: today's axis, so that the empty page still reads as a time axis.
    const double now = std::floor(QDateTime::currentSecsSinceEpoch() / 86400.0) * 86400.0;
    ApplyRange({now, now + 86400.0});
  } else {
    ApplyRange({0, 10});
  }
  ReplotAll();
}

void TGraphPageView::UndoZoom(TChartView* chart) {
  if (!hasData_) return;
  scrollBar_->setEnabled(false);
  for (TChartView* c : charts_) c->SetValueAxisFixed(false);
  Auto();
  // The hourly page keeps its axes automatic; the others freeze the full range.
  if (!info_.KeepsAutomaticAxis) manual_ = true;
  (void)chart;
  CalcScrollBarPos();
  if (info_.Fit == TValueFit::StartRange) {
    StartValueAxes();
    ReplotAll();
    return;
  }
  AlignWindow();
}

void TGraphPageView::Zoom(TChartView*, TXRange keys) {
  if (!hasData_ || !(keys.Min < keys.Max)) return;
  MoveInTime(keys);
}

void TGraphPageView::MoveInTime(TXRange keys) {
  SetRange(keys);
  scrollBar_->setEnabled(true);
  CalcScrollBarPos();
  Refit();
}

void TGraphPageView::Pan(TChartView*, TXRange keys) {
  if (!hasData_) return;
  SetRange(keys);
  CalcScrollBarPos();
}

void TGraphPageView::ZoomAbout(double key, double factor) {
  if (!hasData_ || !bottom_ || !(factor > 0)) return;
  const TXRange w = Window();
  const auto extent = DataExtent();
  const double minWidth = MinimumWidth(model_.XKind);
  double width = std::max(w.Width() * factor, std::min(minWidth, w.Width()));
  // As wide as the data, within what the subtractions of large keys keep.
  if (extent && factor > 1 && width >= extent->Width() * (1 - 1e-9)) {
    ShowWhole();
    return;
  }
  key = std::clamp(key, w.Min, w.Max);
  TXRange r{key - (key - w.Min) * width / w.Width(), 0};
  r.Max = r.Min + width;
  // Zooming out keeps the window on the data where it can.
  if (extent && factor > 1) {
    if (r.Min < extent->Min) r = {extent->Min, extent->Min + width};
    if (r.Max > extent->Max) r = {extent->Max - width, extent->Max};
  }
  if (r == w) return;
  MoveInTime(r);
}

void TGraphPageView::ZoomCentre(double factor) {
  if (!hasData_ || !bottom_) return;
  const TXRange w = Window();
  ZoomAbout((w.Min + w.Max) / 2, factor);
}

void TGraphPageView::PanBy(double fraction) {
  if (!hasData_ || !bottom_) return;
  const TXRange w = Window();
  const double shift = w.Width() * fraction;
  MoveInTime({w.Min + shift, w.Max + shift});
}

void TGraphPageView::ShowWhole() {
  // The whole data, frozen: as the undone zoom, keeping the user's vertical zooms.
  scrollBar_->setEnabled(false);
  Auto();
  if (!info_.KeepsAutomaticAxis) manual_ = true;
  Refit();
  RetrackMouse();
}

}  // namespace kalmet::graphs
