// The pages that a switch shows: the trace by Shift+Ctrl+Space, the diagnostic pages by the
// settings key Debug.
#include "shell_test_support.h"

using namespace kalmet;
using namespace kalmet::shell;
using namespace kalmet::shell::testing;

// Test object for the trace page and for the diagnostic pages that the Debug setting controls.
class DebugPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void TraceToggledByShiftCtrlSpace();
  void DebugKeyShowsTheDiagnosticPages_data();
  void DebugKeyShowsTheDiagnosticPages();
};

// Seeds two trace events, then checks that the page fills lazily, that Shift+Ctrl+Space toggles
// it, that the newest event comes first with its data expanded, and that a long name is drawn past
// its own column.
void DebugPagesTest::TraceToggledByShiftCtrlSpace() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  SessionContext& ctx = w->Engine().ctx;
  // Each event is keyed by DateTimeKey of its time and carries one extra item, "Клавиша" with the
  // value "F1".
  for (int minute : {1, 2}) {
    auto e = std::make_unique<TEventData>();
    e->DateTime = T(minute);
    // The newest line's text is longer than its column: it runs on over the third.
    e->Name = minute == 1 ? "Нажата клавиша" : ctx.Events.Text("Запрос " + std::string(80, 'W'));
    e->ExData.Add(TExData("Клавиша", "F1", {}, "", 1));
    std::string key = DateTimeKey(e->DateTime);
    ctx.slTrasser.Add(std::move(key), std::move(e));
  }
  w->FrameTrace()->Fill();
  QVERIFY(!w->FrameTrace()->Filled());  // filled when first shown
  QCOMPARE(w->FrameTrace()->RowCount(), 2);
  w->resize(1000, 600);
  w->show();
  w->activateWindow();
  // Key clicks reach the window's shortcuts only once it is shown and active.
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  QTabWidget* pages = w->PageControl();
  // Ctrl+Space without Shift must leave the trace hidden.
  QTest::keyClick(w.get(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(!pages->isTabVisible(kPageTrace));
  QTest::keyClick(w.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(pages->isTabVisible(kPageTrace));
  QCOMPARE(pages->currentIndex(), int(kPageTrace));
  const auto& m = w->FrameTrace()->Model();
  QVERIFY(w->FrameTrace()->Filled());
  QCOMPARE(m.RowCount(), 2);
  // Row 0 is the minute-2 event, so the newest comes first.
  QVERIFY(m.data(m.RowIndex(0, 1)).toString().startsWith(QStringLiteral("Запрос")));  // newest
  QVERIFY(m.IsExpanded(1));
  QCOMPARE(m.data(m.ChildIndex(1, 0, 2)).toString(), QStringLiteral("F1"));
  QTreeView* tree = w->FrameTrace()->Tree();
  // Clearing the selection and the current index keeps highlight colour out of the sampled pixels.
  tree->clearSelection();
  tree->setCurrentIndex({});
  QCoreApplication::processEvents();
  const QImage image = tree->viewport()->grab().toImage();
  const QRect line = tree->visualRect(m.RowIndex(0));
  const QHeaderView* h = tree->header();
  // The background is sampled 3 px inside the right edge of column 2 on row 0's centre line.
  const QRgb background =
      image.pixel(h->sectionViewportPosition(2) + h->sectionSize(2) - 3, line.center().y());
  int text = 0;
  // Scans about 98 px of column 2 over row 0's height. Any pixel that differs from the background
  // counts as overflowing text.
  for (int x = h->sectionViewportPosition(2) + 2; x < h->sectionViewportPosition(2) + 100; ++x) {
    for (int y = line.top() + 1; y < line.bottom(); ++y) text += image.pixel(x, y) != background;
  }
  QVERIFY(text > 0);
  QTest::keyClick(w.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(!pages->isTabVisible(kPageTrace));
}

// Only the value "1" shows the pages: a missing key and "2" both leave them hidden.
void DebugPagesTest::DebugKeyShowsTheDiagnosticPages_data() {
  QTest::addColumn<QString>("debug");
  QTest::addColumn<bool>("shown");
  QTest::newRow("absent") << "" << false;
  QTest::newRow("1") << "1" << true;
  QTest::newRow("2") << "2" << false;
}

void DebugPagesTest::DebugKeyShowsTheDiagnosticPages() {
  QFETCH(QString, debug);
  QFETCH(bool, shown);
  ProgramFolder folder;
  // In the "absent" case no key is written at all.
  if (!debug.isEmpty()) {
    QSettings(folder.QPath() + "/Kalmet.ini", QSettings::IniFormat)
        .setValue("MainForm/Debug", debug);
  }
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  QCOMPARE(w->PageControl()->isTabVisible(kPageUnpacked), shown);
  QCOMPARE(w->PageControl()->isTabVisible(kPageWrap), shown);
  // iDebug takes the key's integer value, or 0 when the key is absent. For example, "2" gives 2
  // while the pages stay hidden.
  QCOMPARE(w->Engine().ctx.iDebug, debug.isEmpty() ? 0 : debug.toInt());
}

QTEST_MAIN(DebugPagesTest)
#include "debug_pages_test.moc"
