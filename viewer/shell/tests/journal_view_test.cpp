// The journal page: its modes, order and fragment, the names drawn across the columns,
// the time header's order, the column widths and the search.
#include "shell_test_support.h"

using namespace kalmet;
using namespace kalmet::shell;
using namespace kalmet::shell::testing;

class JournalViewTest : public QObject {
  Q_OBJECT

 private slots:
  void JournalModesOrderAndFragment();
  void JournalTreeDrawsNamesAcrossTheColumns();
  void TimeHeaderClickReversesAndKeepsTheEvent();
  void JournalColumnsFitTheirCaptions_data();
  void JournalColumnsFitTheirCaptions();
  void JournalSearchFiltersStepsAndClears();
};

void JournalViewTest::JournalModesOrderAndFragment() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  SessionContext& ctx = w->Engine().ctx;
  FillSession(ctx);
  TFrameJournal& f = *w->FrameJournal();
  f.Refill();
  const QString sample2 = QString::fromStdString(DateTimeKey(T(2)));
  const QString sample7 = QString::fromStdString(DateTimeKey(T(7)));
  using V = std::vector<QString>;
  QCOMPARE(Names(f),
           (V{"Сообщение", sample7, "Останов: защита от перегруза", sample2, "Пуск двигателя"}));
  QCOMPARE(f.Model().columnCount(), 16);
  QCOMPARE(f.Model().headerData(4, Qt::Horizontal).toString(), QStringLiteral(" Ia, А"));
  QCOMPARE(f.Model().data(f.Model().RowIndex(1, 1)).toString(), QStringLiteral("     381"));
  QCOMPARE(f.Model().data(f.Model().RowIndex(0)).toString(), QStringLiteral("12.03.2024 12:10:00"));

  // The start's one named value hangs below it, open; other events have none.
  QCOMPARE(f.Model().ChildCount(4), 1);
  QVERIFY(f.Model().IsExpanded(4));
  const QModelIndex value = f.Model().ChildIndex(4, 0, 1);
  QCOMPARE(f.Model().data(value).toString(), QStringLiteral("Ia 52,1 А"));
  QCOMPARE(f.Model().ChildCount(2), 0);
  QCOMPARE(f.Model().data(value, TJournalModel::ColorRole).value<QColor>(), QColor(Qt::black));
  QCOMPARE(f.Model().data(f.Model().RowIndex(0, 1), TJournalModel::ColorRole).value<QColor>(),
           QColor(Qt::blue));  // 0x00BBGGRR

  f.SetMode(TJournalMode::kEvents);
  QCOMPARE(Names(f), (V{"Сообщение", "Останов: защита от перегруза", "Пуск двигателя"}));
  f.SetMode(TJournalMode::kStops);
  QCOMPARE(Names(f), (V{"Останов: защита от перегруза"}));
  f.ToggleOrder();
  QCOMPARE(Names(f), (V{"Останов: защита от перегруза"}));
  f.SetMode(TJournalMode::kAll);
  QCOMPARE(Names(f).front(), QStringLiteral("Пуск двигателя"));

  // Fragment bounds are keys; a lower bound after the upper leaves the tree empty.
  f.SetFragment(" " + DateTimeKey(T(3)), DateTimeKey(T(7)) + " ");
  f.Refill();
  QCOMPARE(Names(f), (V{"Останов: защита от перегруза", sample7}));
  f.SetFragment(DateTimeKey(T(8)), DateTimeKey(T(3)));
  f.Refill();
  QCOMPARE(f.Model().RowCount(), 0);
  f.SetFragment({}, {});
  f.Refill();
  QCOMPARE(f.Model().RowCount(), 5);
}

void JournalViewTest::JournalTreeDrawsNamesAcrossTheColumns() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  FillSession(w->Engine().ctx);
  TFrameJournal& f = *w->FrameJournal();
  w->resize(1000, 600);
  w->show();
  f.Refill();
  f.Tree()->clearSelection();
  f.Tree()->setCurrentIndex({});
  QCoreApplication::processEvents();
  const QImage image = f.Tree()->viewport()->grab().toImage();
  // Row 2 is the red stop: its name starts after the time column and runs on past
  // column 2, which has no text of its own.
  const QRect row = f.Tree()->visualRect(f.Model().RowIndex(2));
  const QHeaderView* h = f.Tree()->header();
  auto count = [&](int from, int to, QRgb colour) {
    int n = 0;
    for (int x = from; x < to; ++x) {
      for (int y = row.top(); y <= row.bottom(); ++y) n += image.pixel(x, y) == colour;
    }
    return n;
  };
  const QRgb red = qRgb(255, 0, 0);
  QCOMPARE(count(0, h->sectionPosition(1), red), 0);
  QVERIFY(count(h->sectionPosition(2), h->sectionPosition(3), red) > 0);
  QVERIFY(count(h->sectionPosition(3), h->sectionPosition(4), red) > 0);
  // The background is the journal's grey.
  QCOMPARE(image.pixel(h->sectionPosition(14) + 3, row.top() + 1),
           TFrameJournal::kBackground.rgb());

  // The start (row 4) opens and closes with Left and Right, and with a click on its mark.
  const TJournalModel& m = f.Model();
  f.Tree()->setCurrentIndex(m.ChildIndex(4, 0));
  QTest::keyClick(f.Tree(), Qt::Key_Left);  // from the value line to its row
  QCOMPARE(f.Tree()->currentIndex(), m.RowIndex(4));
  QTest::keyClick(f.Tree(), Qt::Key_Left);
  QVERIFY(!m.IsExpanded(4));
  QCOMPARE(m.LineCount(), 5);
  QTest::keyClick(f.Tree(), Qt::Key_Right);
  QVERIFY(m.IsExpanded(4));
  QCOMPARE(m.LineCount(), 6);
  f.Tree()->setCurrentIndex(m.ChildIndex(4, 0));
  QTest::keyClick(f.Tree(), Qt::Key_Minus);  // closes the row of the value line
  QVERIFY(!m.IsExpanded(4));
  QCOMPARE(f.Tree()->currentIndex(), m.RowIndex(4));
  QTest::keyClick(f.Tree(), Qt::Key_Plus);
  const QRect start = f.Tree()->visualRect(m.RowIndex(4));
  QTest::mouseClick(
      f.Tree()->viewport(), Qt::LeftButton, {},
      QPoint(h->sectionViewportPosition(0) + f.Tree()->indentation() / 2, start.center().y()));
  QVERIFY(!m.IsExpanded(4));
  f.Tree()->ExpandAllRows();
  QVERIFY(m.IsExpanded(4));
  QCOMPARE(f.FocusedRow(), 4);
}

void JournalViewTest::TimeHeaderClickReversesAndKeepsTheEvent() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  FillSession(w->Engine().ctx);
  w->show();
  TFrameJournal& f = *w->FrameJournal();
  f.Refill();
  QCOMPARE(f.FocusedRow(), 0);
  f.Tree()->setCurrentIndex(f.Model().RowIndex(2));  // the stop
  QHeaderView* h = f.Tree()->header();
  auto click = [&](int section) {
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
  };
  click(3);  // other headers do nothing
  QCOMPARE(f.Order(), TJournalOrder::kNewestFirst);
  click(0);
  QCOMPARE(f.Order(), TJournalOrder::kOldestFirst);
  QCOMPARE(Name(f, 0), QStringLiteral("Пуск двигателя"));
  QCOMPARE(Name(f, f.FocusedRow()), QStringLiteral("Останов: защита от перегруза"));
  click(0);
  QCOMPARE(f.Order(), TJournalOrder::kNewestFirst);
  QCOMPARE(Name(f, f.FocusedRow()), QStringLiteral("Останов: защита от перегруза"));
  QCOMPARE(f.FocusedRow(), 2);

  // A width the user set survives header clicks, refills and other modes.
  h->resizeSection(3, 237);
  click(0);
  click(3);
  f.Refill();
  f.SetMode(TJournalMode::kStops);
  f.SetMode(TJournalMode::kAll);
  QCOMPARE(h->sectionSize(3), 237);
}

void JournalViewTest::JournalColumnsFitTheirCaptions_data() {
  QTest::addColumn<int>("protocol");
  QTest::addColumn<bool>("z5k");
  QTest::addColumn<int>("pointSize");
  QTest::newRow("protocol 0") << 0 << false << 0;
  QTest::newRow("protocol 1") << 1 << false << 0;
  QTest::newRow("measurement journal") << 1 << true << 0;
  QTest::newRow("protocol 2, large font") << 2 << false << 24;
}

// Every caption is shown whole; columns whose caption fits keep the layout's width.
void JournalViewTest::JournalColumnsFitTheirCaptions() {
  QFETCH(int, protocol);
  QFETCH(bool, z5k);
  QFETCH(int, pointSize);
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  SessionContext& ctx = w->Engine().ctx;
  ctx.iProtocol = protocol;
  ctx.bZ5K = z5k;
  TFrameJournal& f = *w->FrameJournal();
  QHeaderView* h = f.Tree()->header();
  if (pointSize > 0) {
    QFont font = h->font();
    font.setPointSize(pointSize);
    h->setFont(font);
  }
  f.Refill();
  const auto columns = TJournalRows::ColumnsOf(TJournalRows::LayoutOf(ctx));
  QCOMPARE(f.Model().columnCount(), static_cast<int>(columns.size()));
  const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
  int kept = 0;
  for (int i = 0; i < f.Model().columnCount(); ++i) {
    const QString caption = f.Model().headerData(i, Qt::Horizontal).toString();
    const int needed = h->fontMetrics().horizontalAdvance(caption) + 2 * margin;
    const int width = columns[static_cast<size_t>(i)].width;
    QVERIFY2(h->sectionSize(i) >= std::max(width, needed), qPrintable(caption));
    if (needed < width) {
      QCOMPARE(h->sectionSize(i), width);
      ++kept;
    }
  }
  // The default font keeps at least the time column as the layout has it.
  if (pointSize == 0) QVERIFY(kept >= 1);
}

namespace {

// Every text a journal line of the model shows after the time: name or values, and the
// value lines below it.
QString ShownTexts(const TJournalModel& m, int row) {
  QStringList texts;
  for (int c = 1; c < m.columnCount(); ++c) texts << m.data(m.RowIndex(row, c)).toString();
  for (int v = 0; v < m.ChildCount(row); ++v) texts << m.data(m.ChildIndex(row, v, 1)).toString();
  return texts.join('\n');
}

}  // namespace

// Typing into the search field of a sample's journal: the rows shown are those whose texts
// contain the typed text, case ignored (checked against Qt's own folding); F3 / Shift+F3
// step round the matches; Escape shows every row again.
void JournalViewTest::JournalSearchFiltersStepsAndClears() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->OpenSession(QStringLiteral(KALMET_SOURCE_DIR "/samples/ksu-v1-pump.xml"));
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  // The open shows the archive graphs; the search is on the journal page.
  w->PageControl()->setCurrentIndex(kPageJournal);
  w->resize(1000, 600);
  w->show();
  w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  TFrameJournal& f = *w->FrameJournal();
  const TJournalModel& m = f.Model();
  const int total = m.RowCount();
  QVERIFY(total > 0);

  struct Case {
    QString typed;
    bool some;
  };
  for (const Case& c : {Case{"ПУСК", true}, Case{"оСТАНОВ", true}, Case{"zzzй", false}}) {
    f.Tree()->setFocus();
    QTest::keyClick(f.Tree(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(f.SearchField()->hasFocus());
    // QTest types Latin-1 only: Cyrillic letters go as key events carrying their text.
    for (QChar ch : c.typed) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(f.SearchField(), &press);
    }
    QCOMPARE(f.SearchField()->text(), c.typed);
    // The count the search must find, by Qt's case folding over the unfiltered rows.
    int expected = 0;
    for (int row = 0; row < total; ++row) {
      expected += ShownTexts(m, row).contains(c.typed, Qt::CaseInsensitive);
    }
    QTRY_COMPARE(f.FoundLabel()->text(), expected == 0 ? QStringLiteral("Не найдено")
                                                       : QStringLiteral("1 из %1").arg(expected));
    QCOMPARE(expected > 0, c.some);
    QVERIFY(expected < total);
    QCOMPARE(m.RowCount(), expected);
    for (int row = 0; row < m.RowCount(); ++row) {
      QVERIFY2(ShownTexts(m, row).contains(c.typed, Qt::CaseInsensitive),
               qPrintable(ShownTexts(m, row)));
    }
    if (expected > 1) {
      // The label says which match is current while F3 steps.
      QCOMPARE(f.FocusedRow(), 0);
      QTest::keyClick(f.SearchField(), Qt::Key_F3);
      QCOMPARE(f.FocusedRow(), 1);
      QCOMPARE(f.FoundLabel()->text(), QStringLiteral("2 из %1").arg(expected));
      QTest::keyClick(f.SearchField(), Qt::Key_F3, Qt::ShiftModifier);
      QTest::keyClick(f.SearchField(), Qt::Key_F3, Qt::ShiftModifier);
      QCOMPARE(f.FocusedRow(), expected - 1);  // round the top to the last match
      QCOMPARE(f.FoundLabel()->text(), QStringLiteral("%1 из %1").arg(expected));
      QTest::keyClick(f.Tree(), Qt::Key_F3);
      QCOMPARE(f.FocusedRow(), 0);
      QCOMPARE(f.FoundLabel()->text(), QStringLiteral("1 из %1").arg(expected));
    }
    QTest::keyClick(f.SearchField(), Qt::Key_Escape);
    QVERIFY(f.SearchField()->text().isEmpty());
    QVERIFY(f.FoundLabel()->text().isEmpty());
    QCOMPARE(m.RowCount(), total);
  }

  // A search stays on across a change of mode and applies to the new rows.
  f.SearchField()->setText(QStringLiteral("пуск"));
  f.RunSearch();
  const int all = m.RowCount();
  f.SetMode(TJournalMode::kEvents);
  QVERIFY(m.RowCount() > 0);
  QVERIFY(m.RowCount() <= all);
  QCOMPARE(f.FoundLabel()->text(),
           QStringLiteral("%1 из %2").arg(f.FocusedRow() + 1).arg(m.RowCount()));
  QVERIFY(ShownTexts(m, m.RowCount() - 1).contains(QStringLiteral("пуск"), Qt::CaseInsensitive));
}

QTEST_MAIN(JournalViewTest)
#include "journal_view_test.moc"
