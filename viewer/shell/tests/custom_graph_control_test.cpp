// The custom graph combo box on the archive page view, over an opened sample: the list,
// a choice filling the custom chart (markers at Debug 1), "Выбрать..." hiding it, the
// choice kept when the page is filled again, progress in the status panel.
#include "custom_graph_control.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "chart_view.h"
#include "custom_graph_box.h"
#include "engine.h"
#include "graph_page_view.h"
#include "graphs/custom_graph_data.h"
#include "graphs/graph_pages.h"

using namespace kalmet;
using namespace kalmet::shell;
using graphs::TGraphPage;

namespace {

const char* const kGraph = "Уставка защиты от недогруза";

const graphs::TChart& CustomChart(const graphs::TGraphPageView& view) {
  return view.FindChart(graphs::kCustomChart)->Chart();
}

}  // namespace

class CustomGraphControlTest : public QObject {
  Q_OBJECT

 private slots:
  void ChoiceFillsTheCustomChartAndStays();
};

void CustomGraphControlTest::ChoiceFillsTheCustomChartAndStays() {
  TEngine engine;
  QVERIFY(engine.Start(KALMET_PROGRAM_DIR));
  QVERIFY(engine.Open(KALMET_SOURCE_DIR "/samples/ksu-v1-pump.xml"));
  std::vector<std::string> status;
  engine.ctx.Host.SetStatus = [&status](const std::string& t) { status.push_back(t); };
  int pumps = 0;
  engine.ctx.Host.ProcessMessages = [&pumps] { ++pumps; };
  engine.ctx.iDebug = 1;

  graphs::TGraphPageView view(TGraphPage::Archive);
  view.SetModel(graphs::FillGraphPage(engine.ctx, engine.dicts, TGraphPage::Archive, {}));
  TCustomGraphControl control(engine, view, nullptr);
  control.Load();
  TCustomGraphBox& box = *control.Box();
  QCOMPARE(box.objectName(), QStringLiteral("cbCustomGraph"));
  QCOMPARE(box.itemText(0), QStringLiteral("Выбрать..."));
  QCOMPARE(box.count(), engine.dicts.CustomGraphs->Count());
  QVERIFY(view.ToolBar()->isAncestorOf(&box) || box.parentWidget() != nullptr);
  QVERIFY(!CustomChart(view).Shown);

  const int item = box.findText(QString::fromUtf8(kGraph));
  QVERIFY(item > 0);
  box.setCurrentIndex(item);
  emit box.activated(item);
  QVERIFY(CustomChart(view).Shown);
  QCOMPARE(CustomChart(view).LeftAxisTitle, std::string("Недогруз, %"));
  const graphs::TSeries& s = CustomChart(view).Series.front();
  QCOMPARE(s.Name, std::string("SeriesArchiveCustom"));
  QCOMPARE(s.Points.size(), size_t(12));
  QVERIFY(s.Markers);
  QVERIFY(pumps > engine.ctx.Journal.Count());
  QVERIFY(!status.empty());
  QCOMPARE(status.back(), std::string());
  QVERIFY(box.isEnabled());
  auto* cross = view.findChild<QToolButton*>(QStringLiteral("CrossButton"));
  QVERIFY(cross && cross->isEnabled());
  // The chart view got the points: its custom graph is drawn with markers.
  graphs::TChartView* chart = view.FindChart(graphs::kCustomChart);
  QVERIFY(chart);
  QVERIFY(chart->graphCount() > 0);
  QCOMPARE(chart->graph(0)->data()->size(), 12);
  QVERIFY(chart->graph(0)->scatterStyle().shape() != QCPScatterStyle::ssNone);

  // The page filled again (another open): the choice stays and is filled again, at Debug 0.
  engine.ctx.iDebug = 0;
  view.SetModel(graphs::FillGraphPage(engine.ctx, engine.dicts, TGraphPage::Archive, {}));
  QVERIFY(!CustomChart(view).Shown);
  control.Refill();
  QCOMPARE(box.currentIndex(), item);
  QVERIFY(CustomChart(view).Shown);
  QVERIFY(CustomChart(view).Series.front().Points.size() > 12);
  QVERIFY(!CustomChart(view).Series.front().Markers);

  // "Выбрать...": the custom chart cleared and hidden.
  box.setCurrentIndex(0);
  emit box.activated(0);
  QVERIFY(!CustomChart(view).Shown);
  QVERIFY(CustomChart(view).Series.front().Points.empty());
  QCOMPARE(CustomChart(view).LeftAxisTitle, std::string("Нет данных."));
  QVERIFY(!cross->isEnabled());
}

QTEST_MAIN(CustomGraphControlTest)
#include "custom_graph_control_test.moc"
