// The graph page widgets on hand-made page models: data copied whole with gaps, paging and
// the scroll bar, zoom and its undo, vertical fitting, chart check boxes and layout, marks.
#include "graph_page_view.h"

#include <QCheckBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <optional>

#include "chart_view.h"

using namespace kalmet::graphs;

namespace {

constexpr double kDay = 45000.0;      // a TDateTime day
constexpr double kStep = 5.0 / 1440;  // five minutes

TSeries Data(const char* name, uint32_t colour, double base, int gapFrom, int gapTo) {
  TSeries s;
  s.Name = name;
  s.Title = name;
  s.Color = colour;
  for (int i = 0; i < 288; ++i) {
    const double y = i >= gapFrom && i < gapTo ? kGap : base + (i % 10);
    s.Points.push_back({kDay + (i + 1) * kStep, y});
  }
  return s;
}

TSeries Aux(TSeriesRole role) {
  TSeries s;
  s.Role = role;
  s.Dashed = true;
  return s;
}

// Five channel charts of 288 samples each (values base..base+9, a gap at samples 100-109),
// three marks and two bars.
TPageModel FivePage() {
  TPageModel m;
  m.Page = TGraphPage::Five;
  m.XKind = TXKind::Time;
  m.Applies = true;
  const char* names[5] = {"Chart5U", "Chart5I", "Chart5Cos", "Chart5T", "Chart5P"};
  for (int c = 0; c < 5; ++c) {
    TChart chart;
    chart.Name = names[c];
    chart.Shown = true;
    chart.Series.push_back(Data("max", 0xFF0000, 100.0 * (c + 1) + 5, 100, 110));
    chart.Series.push_back(Data("mid", 0x008000, 100.0 * (c + 1), 100, 110));
    chart.Series.push_back(Data("min", 0x0000FF, 100.0 * (c + 1) - 5, 100, 110));
    for (TSeriesRole r : {TSeriesRole::Start, TSeriesRole::Stop, TSeriesRole::On, TSeriesRole::Off,
                          TSeriesRole::Points}) {
      chart.Series.push_back(Aux(r));
    }
    m.Charts.push_back(chart);
  }
  const int stops[3] = {0, 2, 1};
  // Not the usual colours of these stop values: the chart draws what the model says.
  const uint32_t colours[3] = {0x123456, 0x00FF00, 0xAB0000};
  for (int i = 0; i < 3; ++i) {
    TMark mark;
    mark.X = kDay + (50 + 60 * i) * kStep;
    mark.Stop = stops[i];
    mark.Color = colours[i];
    mark.Name = "Событие " + std::to_string(i);
    mark.Label = "Время:  x\nСобытие:  " + mark.Name + ".";
    mark.JournalIndex = 10 + i;
    m.Marks.push_back(mark);
  }
  m.Bars.push_back({TBarKind::Start, kDay + 110 * kStep, kDay + 110 * kStep});
  m.Bars.push_back({TBarKind::Stop, kDay + 170 * kStep, kDay + 170 * kStep});
  return m;
}

double Key(double x) {
  return (x - 25569.0) * 86400.0;
}

// The fill colour of the mark drawn at key on a chart; none when no mark is there.
std::optional<QColor> MarkColourAt(const TChartView& chart, double key) {
  for (int i = 0; i < chart.graphCount(); ++i) {
    const QCPGraph* g = chart.graph(i);
    if (g->scatterStyle().shape() != QCPScatterStyle::ssTriangle) continue;
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it)
      if (it->key == key) return g->scatterStyle().brush().color();
  }
  return std::nullopt;
}

}  // namespace

class GraphPageViewTest : public QObject {
  Q_OBJECT

 private slots:
  void DataGoesInWholeWithGaps() {
    TGraphPageView view(TGraphPage::Five);
    view.resize(900, 700);
    view.SetModel(FivePage());
    TChartView* u = view.FindChart("Chart5U");
    QVERIFY(u);
    QCOMPARE(u->graph(0)->data()->size(), 288);
    QVERIFY(std::isnan((u->graph(0)->data()->constBegin() + 105)->value));
    QCOMPARE((u->graph(0)->data()->constBegin() + 99)->value, 105.0 + 9);
    // Bars: three points each (bottom, top, gap), on their own series.
    QCOMPARE(u->graph(3)->data()->size(), 3);
    QVERIFY(std::isnan((u->graph(3)->data()->constBegin() + 2)->value));
    // The page starts automatic over the whole data, scroll bar off.
    QVERIFY(!view.Manual());
    QVERIFY(!view.ScrollBar()->isEnabled());
    QCOMPARE(view.Window().Min, Key(kDay + kStep));
    QCOMPARE(view.Window().Max, Key(kDay + 288 * kStep));
  }

  void PagingMovesByTheWindowAndPlacesTheScrollBar() {
    TGraphPageView view(TGraphPage::Five);
    view.resize(900, 700);
    view.SetModel(FivePage());
    const double x0 = Key(kDay + kStep), x1 = Key(kDay + 288 * kStep);
    view.Period(60);  // one hour from the start
    QVERIFY(view.Manual());
    QVERIFY(view.ScrollBar()->isEnabled());
    QCOMPARE(view.Window().Min, x0);
    QCOMPARE(view.Window().Width(), 3600.0);
    QCOMPARE(view.ScrollBar()->value(), 0);
    view.Next();
    QCOMPARE(view.Window().Min, x0 + 3600);
    const double span = x1 - 3600 - x0;
    QCOMPARE(view.ScrollBar()->value(), static_cast<int>(std::nearbyint(1000 * 3600 / span)));
    view.Prev();
    QCOMPARE(view.Window().Min, x0);
    // Nothing before the first page.
    view.Prev();
    QCOMPARE(view.Window().Min, x0);
    view.Last();
    QCOMPARE(view.Window().Max, x1);
    QCOMPARE(view.ScrollBar()->value(), 1000);
    view.First();
    QCOMPARE(view.Window().Min, x0);
    // The scroll bar moves the window; setting it from the window does not move it back.
    view.ScrollBar()->setValue(500);
    QCOMPARE(view.Window().Min, x0 + span / 2);
    QCOMPARE(view.Window().Width(), 3600.0);
    // Every chart follows the bottom chart's window.
    for (int c = 0; c < view.ChartCount(); ++c) {
      QCOMPARE(view.Chart(c)->KeyRange().Min, view.Window().Min);
    }
  }

  void ZoomThenUndoReturnsTheFullRange() {
    TGraphPageView view(TGraphPage::Five);
    view.resize(900, 700);
    view.SetModel(FivePage());
    const TXRange full = view.Window();
    TChartView* t = view.FindChart("Chart5T");
    emit t->ZoomRequested({full.Min + 3600, full.Min + 7200});
    QCOMPARE(view.Window().Min, full.Min + 3600);
    QVERIFY(view.ScrollBar()->isEnabled());
    // The value axes fit the zoomed window: samples 12..23 of T, values 395..414.
    QCOMPARE(t->yAxis->range().lower, 395 - 0.06 * 19);
    emit t->UndoZoomRequested();
    QCOMPARE(view.Window(), full);
    QVERIFY(!view.ScrollBar()->isEnabled());
  }

  void FittingIgnoresGapsAndFollowsTheMode() {
    TPageModel m = FivePage();
    // A gap in the middle of the whole U chart: fitting must not see it.
    m.Charts[0].Series[0].Points[5].Y = kGap;
    TGraphPageView view(TGraphPage::Five);
    view.resize(900, 700);
    view.SetModel(m);
    TChartView* u = view.FindChart("Chart5U");
    // U: 95 .. 114 over the three series.
    QCOMPARE(u->yAxis->range().lower, 95 - 0.06 * 19);
    QCOMPARE(u->yAxis->range().upper, 114 + 0.06 * 19);
    view.AlignWhole();
    QCOMPARE(u->yAxis->range().upper, 114 + 0.05 * 19);
    // Switching the max series off narrows the window fit.
    view.SetSeriesActive(0, 0, false);
    view.AlignWindow();
    QCOMPARE(u->yAxis->range().upper, 109 + 0.06 * 14);
  }

  void CheckBoxesHideChartsAndTheBottomChartTakesTheLabels() {
    TGraphPageView view(TGraphPage::Five);
    view.resize(900, 700);
    view.show();
    view.SetModel(FivePage());
    QCOMPARE(view.VisibleCharts().size(), size_t(5));
    QCOMPARE(view.BottomChart()->objectName(), QStringLiteral("Chart5P"));
    view.ChartCheckBox(4)->click();  // P off
    QCOMPARE(view.VisibleCharts().size(), size_t(4));
    TChartView* t = view.FindChart("Chart5T");
    QCOMPARE(view.BottomChart(), t);
    QVERIFY(t->BottomLabels());
    QVERIFY(t->CarriesMarks());
    QVERIFY(!view.FindChart("Chart5U")->BottomLabels());
    // The four charts fill the panel top to bottom; the bottom one is the tallest.
    const auto charts = view.VisibleCharts();
    QCOMPARE(charts.front()->y(), 0);
    QCOMPARE(charts.back()->geometry().bottom() + 1, charts.back()->parentWidget()->height());
    QVERIFY(charts.back()->height() > charts.front()->height());
  }

  void AMarkClickNamesItsEvent() {
    TGraphPageView view(TGraphPage::Five);
    view.resize(900, 700);
    view.show();
    view.SetModel(FivePage());
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    TChartView* p = view.BottomChart();
    p->replot();
    const TMark& mark = view.Model().Marks[1];
    // The mark sits at lo + 5 % of the value range of P (495..514).
    const QPoint markAt(qRound(p->xAxis->coordToPixel(Key(mark.X))),
                        qRound(p->yAxis->coordToPixel(495 + 0.05 * 19)));
    QCOMPARE(p->MarkAt(markAt), 1);
    QSignalSpy clicked(&view, &TGraphPageView::MarkClicked);
    QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, markAt);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 1);
    QVERIFY(view.MarkBoxText(1).contains(QStringLiteral("Событие 1")));
    QVERIFY(view.MarkBoxText(1).startsWith(QStringLiteral("Номер события: 1\r")));
    // Hidden kinds are not hit and do not count in the point number.
    view.SetMarkKinds({false, true, true});
    QCOMPARE(view.MarkPointIndex(1), 0);
    view.SetMarkKinds({true, false, true});
    QCOMPARE(p->MarkAt(markAt), -1);
    // Each mark in its model colour (lime drawn darker, as every series is).
    const auto& marks = view.Model().Marks;
    QCOMPARE(MarkColourAt(*p, Key(marks[0].X)), std::optional(QColor(0x12, 0x34, 0x56)));
    QCOMPARE(MarkColourAt(*p, Key(marks[1].X)), std::optional(SeriesColour(0x00FF00)));
    QCOMPARE(MarkColourAt(*p, Key(marks[2].X)), std::optional(QColor(0xAB, 0, 0)));
  }

  void AnEmptyPageKeepsItsAxesAndIgnoresOperations() {
    TGraphPageView view(TGraphPage::Archive);
    view.resize(900, 700);
    TPageModel m;
    m.Page = TGraphPage::Archive;
    TChart c;
    c.Name = "ChartArchiveU";
    m.Charts.push_back(c);
    view.SetModel(m);
    QCOMPARE(view.VisibleCharts().size(), size_t(1));
    const TXRange before = view.Window();
    view.Next();
    view.Last();
    view.Period(60);
    view.UndoZoom();
    view.AlignWindow();
    QCOMPARE(view.Window(), before);
    QVERIFY(!view.ScrollBar()->isEnabled());
  }
};

QTEST_MAIN(GraphPageViewTest)
#include "graph_page_view_test.moc"
