// "Файл → Сравнить уставки с…" on the offscreen platform: the setup grids marked as
// `kalmet-cli diff` lists the differences, "Только различия", the comparison's bar, "в
// Excel" with both values, and what ends a comparison; the open session is left as it was.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <map>
#include <memory>

#include "graphs/page_table.h"
#include "journal/alarm_log.h"
#include "main_window.h"
#include "output_actions.h"
#include "program_folder.h"
#include "setup_pages.h"

using namespace kalmet;
using namespace kalmet::shell;

namespace {

// When the environment variable KALMET_PROGRAM_DIR is set it wins; otherwise the path compiled in
// under the same macro name is used, so the generator and the command-line tool both come from one
// folder.
QString ProgramDir() {
  return qEnvironmentVariable("KALMET_PROGRAM_DIR", KALMET_PROGRAM_DIR);
}

// Waits at most 120 s and reads standard output only after the wait, so the caller gets everything
// written by then. exitCode is filled only when a pointer is passed, and a process that never
// started leaves QProcess's own exit code there.
QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(120000);
  if (exitCode) *exitCode = p.exitCode();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A simulator session in the program folder's "sessions".
QString Generate(const ProgramFolder& folder, const QString& name, int protocol,
                 const QString& kind, int seed) {
  // The generator's exit code is not checked: the path is returned either way, and a file that was
  // not written shows up later when the session is opened or compared.
  const QString path = folder.FilePath(name);
  Run(ProgramDir() + QStringLiteral("/kalmet-sessiongen"),
      {QStringLiteral("--protocol"), QString::number(protocol), QStringLiteral("--kind"), kind,
       QStringLiteral("--seed"), QString::number(seed), QStringLiteral("-o"), path});
  return path;
}

// One row of a grid as the user sees it: its cells, colours and tooltips.
struct ShownRow {
  // page is the tab caption and tip the value cell's tooltip. The two flags record whether the
  // name and value cells carry a background colour, which is how a difference is drawn.
  QString page, name, value, tip;
  bool nameMarked = false, valueMarked = false;
  // The grid's PageRow for the row; -1 for a row that has no place on the open session's page.
  int pageRow = -1;
};

// Visits every visible tab from slot 1 on, so slot 0 is never read. It drops section headings
// (MarkerRole 1), so only setting rows are returned, in tab order and then row order.
std::vector<ShownRow> ShownRows(const TSetupPages& pages) {
  std::vector<ShownRow> rows;
  for (int slot = 1; slot < TSetupPages::kSlots; ++slot) {
    if (!pages.isTabVisible(slot)) continue;
    const TSetupGridModel& m = pages.GridModel(slot);
    for (int r = 0; r < m.rowCount(); ++r) {
      const QModelIndex name = m.index(r, 0), value = m.index(r, 1);
      if (m.data(name, TSetupGridModel::MarkerRole).toInt() == 1) continue;
      rows.push_back({pages.tabText(slot), m.data(name).toString(), m.data(value).toString(),
                      m.data(value, Qt::ToolTipRole).toString(),
                      m.data(name, Qt::BackgroundRole).isValid(),
                      m.data(value, Qt::BackgroundRole).isValid(), m.PageRow(r)});
    }
  }
  return rows;
}

// Members are destroyed in reverse order, so the window goes before the program folder it was
// started from. Every message box text is collected in boxes instead of being shown.
struct Window {
  ProgramFolder folder;
  std::unique_ptr<TMainWindow> w = std::make_unique<TMainWindow>();
  QStringList boxes;

  Window() {
    w->SetMessageBox([this](const QString& text, const QString&) { boxes << text; });
  }
  // True only when start-up succeeds and no box has been collected since the Window was made, so a
  // box from start-up and a box from the open both count as failure.
  bool Open(const QString& file) {
    if (!w->Start(folder.QPath())) return false;
    w->OpenSession(file);
    return boxes.isEmpty();
  }
  // Dereferences Setups() without a check and is valid only while the window exists.
  TSetupPages& Pages() const { return *w->Setups(); }
};

}  // namespace

class SetupCompareTest : public QObject {
  Q_OBJECT

 private slots:
  void GridsMarkWhatDiffListsAndTheSessionStays();
  void OnlyDifferencesAndExcel();
  void ComparisonEndsWithItsButtonOrAnotherOpen();
  void UnreadableFileLeavesEverythingAsItWas();
};

void SetupCompareTest::GridsMarkWhatDiffListsAndTheSessionStays() {
  Window t;
  // Protocol 1 has an alarm log; protocol 2 other setup pages and entries.
  const QString a = Generate(t.folder, QStringLiteral("a.xml"), 1, QStringLiteral("xml"), 1);
  const QString b = Generate(t.folder, QStringLiteral("b.Z4K"), 2, QStringLiteral("z4k"), 3);
  QVERIFY(t.Open(a));
  // isVisibleTo is checked against the window itself, so the bar's hidden state is tested before
  // the window is ever shown.
  QVERIFY(!t.w->CompareBar()->isVisibleTo(t.w.get()));
  const QString title = t.w->windowTitle();
  // Title, journal size, alarm records and the second grid value of the first page are taken
  // before comparing, so each can be checked unchanged afterwards.
  const int journalRows = t.w->Engine().ctx.slJournal.Count();
  const auto alarms = AlarmLog().Records();
  QVERIFY(!alarms.empty());
  const std::string firstValue = t.w->Engine().dicts.Setups->Page(0)->Grid()[1].Value;

  // The setup tabs were on screen before: a tab shown by the comparison gets its room.
  t.w->show();
  t.w->PageControl()->setCurrentIndex(kPageSetups);
  QCoreApplication::processEvents();
  // Leaving the journal page current means the comparison itself must switch to the setups page,
  // as checked below.
  t.w->PageControl()->setCurrentIndex(kPageJournal);
  QVERIFY(t.w->Action("acCompareSetups")->isEnabled());
  QVERIFY(t.w->CompareSetups(b));
  QCOMPARE(t.boxes, QStringList());
  // The open session is as it was: title, journal, alarm log, its own setup values.
  QCOMPARE(t.w->windowTitle(), title);
  QCOMPARE(t.w->Engine().ctx.slJournal.Count(), journalRows);
  QCOMPARE(AlarmLog().Records(), alarms);
  QCOMPARE(t.w->Engine().dicts.Setups->Page(0)->Grid()[1].Value, firstValue);
  QCOMPARE(t.w->PageControl()->currentIndex(), int(kPageSetups));
  QVERIFY(t.w->CompareBar()->isVisibleTo(t.w.get()));
  // The bar names the other file by its absolute path.
  QVERIFY(t.w->CompareBar()->FileLabel()->text().contains(QFileInfo(b).absoluteFilePath()));

  // Every line of `kalmet-cli diff` is a marked row, and every marked row such a line.
  int exitCode = -1;
  const QString diff = Run(
      ProgramDir() + QStringLiteral("/kalmet-cli"),
      {QStringLiteral("diff"), a, b, QStringLiteral("--program-dir"), t.folder.QPath()}, &exitCode);
  // The tool is expected to exit with 1 for these two files, which differ.
  QCOMPARE(exitCode, 1);
  std::map<QString, int> expected;  // "page|mark|name|shown value|other value" → count
  QString page;
  // A line "== P" sets the current page, and each other line is a tab-separated record filed under
  // that page. For example "~\tN\t1\t2" under "== P" becomes the key "P|~|N|1|2", and a repeated
  // line raises its count to 2.
  for (const QString& line : diff.split('\n', Qt::SkipEmptyParts)) {
    if (line.startsWith(QStringLiteral("== "))) {
      page = line.mid(3);
      continue;
    }
    const QStringList f = line.split('\t');
    ++expected[page + '|' + f.join('|')];
  }
  std::map<QString, int> marked;
  int equal = 0;
  // Tooltips name the other file by its file name alone, without the folder.
  const QString other = QFileInfo(b).fileName();
  for (const ShownRow& r : ShownRows(t.Pages())) {
    QString key;
    // A row that only the other file has must have no page row in the open session; it becomes a
    // '+' key.
    if (r.nameMarked && r.tip == QStringLiteral("Только в файле «%1»").arg(other)) {
      QCOMPARE(r.pageRow, -1);
      key = QStringLiteral("+|%1|%2").arg(r.name, r.value);
    } else if (r.nameMarked && r.tip == QStringLiteral("Нет в файле «%1»").arg(other)) {
      key = QStringLiteral("-|%1|%2").arg(r.name, r.value);
    } else if (r.valueMarked) {
      // For a changed row, the tooltip text after the prefix is the other file's value and becomes
      // the last field of the '~' key.
      const QString prefix = QStringLiteral("В файле «%1»: ").arg(other);
      QVERIFY2(r.tip.startsWith(prefix), qPrintable(r.tip));
      key = QStringLiteral("~|%1|%2|%3").arg(r.name, r.value, r.tip.mid(prefix.size()));
    } else {
      // An unmarked row must have no tooltip; it is counted as equal.
      QVERIFY2(r.tip.isEmpty(), qPrintable(r.name + r.tip));
      ++equal;
      continue;
    }
    QVERIFY(!key.isEmpty());
    ++marked[r.page + '|' + key];
  }
  // Comparing the two maps checks both directions and the counts, so either a duplicated mark or a
  // missing one fails.
  QCOMPARE(marked, expected);
  // Requires some unmarked rows, so the match is not just a grid where every row is marked.
  QVERIFY(equal > 0);
  // The page only the other session has takes a free tab.
  bool onlyB = false;
  for (const auto& [key, count] : expected) {
    // Keys start with the page name, so this looks for any '+' line filed under that page.
    onlyB |= key.startsWith(QStringLiteral("Преобразователь|+"));
  }
  QVERIFY(onlyB);
  const QTabBar* bar = t.Pages().findChild<QTabBar*>();
  int slot = 1;
  // Finds that page's slot by its caption. The loop stops at kSlots when no tab has it.
  while (slot < TSetupPages::kSlots &&
         t.Pages().tabText(slot) != QStringLiteral("Преобразователь")) {
    ++slot;
  }
  QVERIFY(slot < TSetupPages::kSlots && t.Pages().isTabVisible(slot));
  // A width above zero shows that the tab bar laid the new tab out, not only that the tab is
  // flagged visible.
  QVERIFY(bar->tabRect(slot).width() > 0);
}

void SetupCompareTest::OnlyDifferencesAndExcel() {
  Window t;
  // Same protocol, different kinds and seeds: the pages match and some of their values differ.
  const QString a = Generate(t.folder, QStringLiteral("a.Z5K"), 1, QStringLiteral("z5k"), 5);
  const QString b = Generate(t.folder, QStringLiteral("b.xml"), 1, QStringLiteral("xml"), 6);
  QVERIFY(t.Open(a));
  QVERIFY(t.w->CompareSetups(b));
  TSetupPages& pages = t.Pages();
  // The test works on whichever setup tab the comparison leaves current. That page must have
  // differences for the filter to remove rows.
  const int slot = pages.currentIndex();
  const TSetupGridModel& model = pages.GridModel(slot);
  QVERIFY(model.ComparePage() && model.ComparePage()->Differs());
  const int all = model.rowCount();

  auto* only = t.w->CompareBar()->findChild<QCheckBox*>(QStringLiteral("cbOnlyDifferences"));
  QVERIFY(only);
  only->setChecked(true);
  // Ticking the box sets the pages' filter, and the model shrinks at once.
  QVERIFY(pages.OnlyDifferences());
  QVERIFY(model.rowCount() < all);
  // Left: the differing rows and the headings of their sections.
  for (int r = 0; r < model.rowCount(); ++r) {
    // A MarkerRole 1 row is a heading. Every other row that is left must have its value cell
    // coloured.
    const bool heading = model.data(model.index(r, 0), TSetupGridModel::MarkerRole).toInt() == 1;
    QVERIFY(heading || model.data(model.index(r, 1), Qt::BackgroundRole).isValid());
  }

  // "в Excel": the rows shown, both values side by side.
  const QString file = t.folder.FilePath(QStringLiteral("compare.xlsx"));
  QString proposed;
  // The save dialog is bypassed: the proposed name is recorded and a fixed path in the program
  // folder is returned.
  t.w->Output()->AskSaveName = [&](const QString& p) {
    proposed = p;
    return file;
  };
  // The workbook counts as opened without any viewer being started.
  t.w->Output()->OpenUrl = [](const QUrl&) { return true; };
  QVERIFY(t.w->Action("acExcel")->isEnabled());
  t.w->Action("acExcel")->trigger();
  QCOMPARE(t.boxes, QStringList());
  QVERIFY2(proposed.endsWith(QStringLiteral(" - сравнение.xlsx")), qPrintable(proposed));
  QProcess p;
  // Reads the first worksheet with openpyxl from sheet row 2 on and prints each row's cells joined
  // by '|', with empty cells as empty text. The first printed line must therefore be the column
  // captions.
  p.start(QStringLiteral(KALMET_OPENPYXL_PYTHON),
          {QStringLiteral("-c"),
           QStringLiteral("import sys, openpyxl\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                          "for row in ws.iter_rows(min_row=2, values_only=True):\n"
                          "    print('|'.join('' if v is None else str(v) for v in row))\n"),
           file});
  QVERIFY(p.waitForFinished(30000));
  const QStringList lines =
      QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  QCOMPARE(lines.value(0),
           QStringLiteral("Название переменной|Значение: a.Z5K|Значение: b.xml|Различие"));
  // One line for the captions plus one for each row the filtered grid shows, so the export follows
  // the filter.
  QCOMPARE(lines.size(), 1 + model.rowCount());
  int changed = 0;
  for (int r = 0; r < model.rowCount(); ++r) {
    // ShownCompareRows maps a shown row to its index among the page's comparison rows, whose Mark
    // gives the kind of difference.
    const TSetupCompareRow& row =
        model.ComparePage()
            ->Rows[static_cast<size_t>(model.ShownCompareRows()[static_cast<size_t>(r)])];
    if (row.Mark != TSetupMark::kChanged) continue;
    ++changed;
    // Numbers are written as numbers: compare the names and the difference's word.
    const QStringList cells = lines[r + 1].split('|');
    QCOMPARE(cells.value(0), QString::fromStdString(row.Name));
    QCOMPARE(cells.value(3), QStringLiteral("изменено"));
    QVERIFY(!cells.value(1).isEmpty() && !cells.value(2).isEmpty());
  }
  // At least one changed row must have been checked.
  QVERIFY(changed > 0);
}

void SetupCompareTest::ComparisonEndsWithItsButtonOrAnotherOpen() {
  Window t;
  const QString a = Generate(t.folder, QStringLiteral("a.Z4K"), 2, QStringLiteral("z4k"), 7);
  const QString b = Generate(t.folder, QStringLiteral("b.Z4K"), 2, QStringLiteral("z4k"), 8);
  QVERIFY(t.Open(a));
  // Counts the visible setup tabs, including placeholder slot 0, before the comparison can add
  // any.
  const int tabs = [&] {
    int n = 0;
    for (int s = 0; s < TSetupPages::kSlots; ++s) n += t.Pages().isTabVisible(s);
    return n;
  }();
  QVERIFY(t.w->CompareSetups(b));
  QVERIFY(t.Pages().Comparison());
  auto* close = t.w->CompareBar()->findChild<QAbstractButton*>(QStringLiteral("btCompareClose"));
  QVERIFY(close);
  // Clicking the bar's close button ends the comparison at once.
  close->click();
  QVERIFY(!t.Pages().Comparison());
  QVERIFY(!t.w->CompareBar()->isVisibleTo(t.w.get()));
  // No colour or tooltip may be left on any row.
  for (const ShownRow& r : ShownRows(t.Pages())) {
    QVERIFY(!r.nameMarked && !r.valueMarked && r.tip.isEmpty());
  }
  int shown = 0;
  for (int s = 0; s < TSetupPages::kSlots; ++s) shown += t.Pages().isTabVisible(s);
  // Tabs the comparison showed are hidden again, so the count matches the one taken before.
  QCOMPARE(shown, tabs);

  // Comparing with itself marks nothing; opening another session ends the comparison.
  QVERIFY(t.w->CompareSetups(a));
  // Comparing a file with itself still makes a comparison, one without differences, and the bar
  // reports the count as 0.
  QVERIFY(!t.Pages().Comparison()->Differs());
  QVERIFY(t.w->CompareBar()->FileLabel()->text().contains(QStringLiteral("различий: 0")));
  // Opening a session while a comparison is on drops the comparison and hides the bar.
  t.w->OpenSession(b);
  QVERIFY(!t.Pages().Comparison());
  QVERIFY(!t.w->CompareBar()->isVisibleTo(t.w.get()));
}

void SetupCompareTest::UnreadableFileLeavesEverythingAsItWas() {
  Window t;
  // Before a session there is nothing to compare with.
  QVERIFY(t.w->Start(t.folder.QPath()));
  QVERIFY(!t.w->Action("acCompareSetups")->isEnabled());
  // With no session the call returns false and raises no box.
  QVERIFY(!t.w->CompareSetups(QStringLiteral("/nonexistent.xml")));
  QCOMPARE(t.boxes, QStringList());

  const QString a = Generate(t.folder, QStringLiteral("a.xml"), 1, QStringLiteral("xml"), 9);
  const QString b = Generate(t.folder, QStringLiteral("b.xml"), 1, QStringLiteral("xml"), 10);
  t.w->OpenSession(a);
  // A first comparison, kept to show that a failed one leaves it in place.
  QVERIFY(t.w->CompareSetups(b));
  // 300 bytes of one repeated byte under a ".Z4K" name. Write returns the full path.
  const QString noise = t.folder.Write("noise.Z4K", std::string(300, '\x5A'));
  QVERIFY(!t.w->CompareSetups(noise));
  // Exactly one box, and it names the file that failed.
  QCOMPARE(t.boxes.size(), 1);
  QVERIFY2(t.boxes[0].contains(QStringLiteral("noise.Z4K")), qPrintable(t.boxes[0]));
  // The comparison made before stays, and the window is usable again.
  QVERIFY(t.Pages().Comparison());
  // The bar still names the first compared file.
  QCOMPARE(t.w->CompareBar()->FileLabel()->text().contains(QStringLiteral("b.xml")), true);
  QVERIFY(t.w->Action("acOpen")->isEnabled());
  QVERIFY(t.w->PageControl()->isEnabled());
  QVERIFY(!t.w->Loading());
}

QTEST_MAIN(SetupCompareTest)
#include "setup_compare_test.moc"
