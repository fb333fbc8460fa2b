// The alarm page: the alarms of a read alarm log and their contexts.
#include "shell_test_support.h"

using namespace kalmet;
using namespace kalmet::shell;
using namespace kalmet::shell::testing;

// A Qt test object: QTEST_MAIN runs each private slot as one test case.
class AlarmPageTest : public QObject {
  Q_OBJECT

 private slots:
  void AlarmPageListsAlarmsAndContexts();
};

// Builds a window on a fresh program folder, feeds it a two-alarm log image, then checks the list
// order, the context rows, number formatting, the page's actions and that a later log replaces
// this one.
void AlarmPageTest::AlarmPageListsAlarmsAndContexts() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  using marnel::AlarmGroup;
  using marnel::AlarmParameter;
  // Its context takes four rows: Ia, the group heading "Напряжения", then Uab and Ubc. The checks
  // after row 1 is selected rely on this layout.
  const marnel::Alarm older{
      "Перегруз",
      "12.03.2024 10:15:00",
      {AlarmParameter{"Ia", "52,1 А"}, AlarmGroup{"Напряжения", {{"Uab", "380"}, {"Ubc", "381"}}}}};
  // Four flat parameters, so its context also takes four rows, each holding its own value.
  const marnel::Alarm newer{
      "Недогруз",
      "13.03.2024 08:00:05",
      {AlarmParameter{"Загр", "12"}, AlarmParameter{"Cos", "0.85"}, AlarmParameter{"Ia", "-12.5 А"},
       AlarmParameter{"Дата", "15.06.2019"}}};
  // The engine's host is passed so that the parsed alarms reach the window's page.
  QVERIFY(AlarmLog().ParsingAlarmLog(AlarmImage({older, newer}), &w->Engine().ctx.Host));
  QVERIFY(w->PageControl()->isTabVisible(kPageAlarms));
  QTableWidget* records = w->Alarms()->RecordList();
  QTableWidget* params = w->Alarms()->ParamList();
  QCOMPARE(records->rowCount(), 2);
  // The newest alarm comes first: row 0 is the later alarm and row 1 holds the earlier one, whose
  // time is in column 1.
  QCOMPARE(records->item(0, 0)->text(), QStringLiteral("Недогруз"));
  QCOMPARE(records->item(1, 1)->text(), QStringLiteral("12.03.2024 10:15:00"));
  QCOMPARE(records->horizontalHeaderItem(0)->text(), QStringLiteral("Авария"));
  // The first alarm is selected and its context shown.
  QCOMPARE(records->currentRow(), 0);
  QCOMPARE(params->rowCount(), 4);
  QCOMPARE(params->item(0, 0)->text(), QStringLiteral("Загр"));
  // Decimals with the program's comma; a date keeps its points.
  QCOMPARE(params->item(1, 1)->text(), QStringLiteral("0,85"));
  // The point becomes a comma while the unit stays: "-12.5 А" gives "-12,5 А".
  QCOMPARE(params->item(2, 1)->text(), QStringLiteral("-12,5 А"));
  QCOMPARE(params->item(3, 1)->text(), QStringLiteral("15.06.2019"));
  QStringList groups;
  // The titles are sorted so the comparison does not depend on the order of the child widgets.
  for (const QGroupBox* g : w->Alarms()->findChildren<QGroupBox*>()) groups << g->title();
  groups.sort();
  QCOMPARE(groups, (QStringList{QStringLiteral(" Расшифровка контекста аварии "),
                                QStringLiteral(" Список аварий ")}));
  // Selecting the older alarm replaces the context with its rows, so row 1 is the group heading
  // with an empty value and row 3 is Ubc.
  records->selectRow(1);
  QCOMPARE(params->rowCount(), 4);
  QCOMPARE(params->item(1, 0)->text(), QStringLiteral("Напряжения"));
  QCOMPARE(params->item(1, 1)->text(), QString());
  QCOMPARE(params->item(3, 1)->text(), QStringLiteral("381"));
  // The page's actions: open only.
  w->PageControl()->setCurrentIndex(kPageAlarms);
  QVERIFY(w->Action("acOpen")->isEnabled());
  QVERIFY(!w->Action("acPrint")->isEnabled());
  QVERIFY(!w->Action("acExcel")->isEnabled());
  // A second journal replaces the first.
  QVERIFY(AlarmLog().ParsingAlarmLog(AlarmImage({older})));
  QCOMPARE(records->rowCount(), 1);
  QCOMPARE(params->rowCount(), 4);
  QCOMPARE(params->item(0, 0)->text(), QStringLiteral("Ia"));
  // The whole scenario must pass without a single message box.
  QVERIFY(boxes.texts.isEmpty());
}

QTEST_MAIN(AlarmPageTest)
#include "alarm_page_test.moc"
