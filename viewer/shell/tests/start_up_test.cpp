// The window starting: the pages and actions before any session, the failures that end the
// start-up, Qt's own dialogs in Russian, and the file named on the command line.
#include "shell_test_support.h"

using namespace kalmet;
using namespace kalmet::shell;
using namespace kalmet::shell::testing;

class StartUpTest : public QObject {
  Q_OBJECT

 private slots:
  void StartUpShowsTheInitialPagesAndActions();
  void MissingLibraryOrDictionaryEndsStartUp_data();
  void MissingLibraryOrDictionaryEndsStartUp();
  void QtDialogsSpeakRussian();
  void CommandLineFileOpensAtTheFirstShow();
};

void StartUpTest::StartUpShowsTheInitialPagesAndActions() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  QCOMPARE(w->windowTitle(), QStringLiteral("Kalmet"));
  QTabWidget* pages = w->PageControl();
  QCOMPARE(pages->count(), 12);
  QCOMPARE(pages->tabText(kPageJournal), QStringLiteral("Журнал"));
  QCOMPARE(pages->tabText(kPageAlarms), QStringLiteral("Журнал аварий"));
  QCOMPARE(pages->tabText(kPageWrap), QStringLiteral("Заворот"));
  QCOMPARE(pages->currentIndex(), int(kPageJournal));
  // Before any session the version is -1: the archive graphs are the graph page.
  const std::pair<int, bool> visible[] = {
      {kPageJournal, true},    {kPageGraph5, false}, {kPageGraphArchive, true},
      {kPageGraphHour, false}, {kPagePie, true},     {kPageGraphStart, true},
      {kPageSetups, true},     {kPageTrace, false},  {kPageAlarms, false},
      {kPageUnpacked, false},  {kPageWrap, false},   {kPageCommonChart, false}};
  for (auto [page, shown] : visible) QCOMPARE(pages->isTabVisible(page), shown);
  for (const char* a : {"acOpen", "acExit", "acHelp", "acAbout"}) {
    QVERIFY2(w->Action(a)->isEnabled(), a);
  }
  // Nothing to print or export before a session.
  for (const char* a : {"acPrint", "acExcel"}) QVERIFY2(!w->Action(a)->isEnabled(), a);
  QCOMPARE(w->Action("acOpen")->shortcut(), QKeySequence(QKeySequence::Open));
  QCOMPARE(w->Action("acPrint")->shortcut(), QKeySequence(QKeySequence::Print));
  QCOMPARE(w->Action("acHelp")->shortcut(), QKeySequence(QKeySequence::HelpContents));
  QVERIFY(!w->Action("acPultex")->isEnabled());  // no communication program here
  // The journal shows the columns of the default layout and no rows; only the
  // placeholder setup page is shown.
  QCOMPARE(w->FrameJournal()->Model().columnCount(), 16);
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  QCOMPARE(VisibleTabs(w->Setups()), 1);
  QVERIFY(w->Setups()->isTabVisible(0));
}

void StartUpTest::MissingLibraryOrDictionaryEndsStartUp_data() {
  QTest::addColumn<QString>("remove");
  QTest::addColumn<QString>("names");
  QTest::newRow("journal library") << "libtrelbo.so"
                                   << "libtrelbo.so";
  QTest::newRow("variables") << "Dictionary/Variables/Variables.xml"
                             << "Variables.xml";
  QTest::newRow("controller events") << "Dictionary/Dictionary/KSUEvents.xml"
                                     << "KSUEvents.xml";
  QTest::newRow("formats") << "Dictionary/Dictionary/VocFormat.xml"
                           << "VocFormat.xml";
  QTest::newRow("events") << "Dictionary/Dictionary/VocEvent.xml"
                          << "VocEvent.xml";
  // One box naming the folder, not one per dictionary.
  QTest::newRow("dictionary folder") << "Dictionary"
                                     << "Папка словарей \"%1/Dictionary\" не найдена.";
}

void StartUpTest::MissingLibraryOrDictionaryEndsStartUp() {
  QFETCH(QString, remove);
  QFETCH(QString, names);
  ProgramFolder folder;
  folder.Remove(remove.toUtf8().constData());
  Boxes boxes;
  auto w = MakeWindow(boxes);
  QVERIFY(!w->Start(folder.QPath()));
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts[0].contains(names.arg(folder.QPath())), qPrintable(boxes.texts[0]));
  QVERIFY2(boxes.texts[0].endsWith(QStringLiteral("Продолжение работы невозможно!")),
           qPrintable(boxes.texts[0]));
}

void StartUpTest::QtDialogsSpeakRussian() {
  QTranslator* translator = InstallQtTranslations(QString());
  QVERIFY(translator);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Kalmet"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::Cancel);
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
  QCoreApplication::removeTranslator(translator);
  delete translator;
}

void StartUpTest::CommandLineFileOpensAtTheFirstShow() {
  ProgramFolder folder;
  Boxes boxes;
  {
    // A file that does not exist is ignored silently.
    auto w = StartWindow(folder, boxes);
    QVERIFY(w);
    w->SetCommandLineFile(folder.QPath() + "/absent.Z5K");
    w->show();
    QTest::qWait(50);
    QCOMPARE(w->windowTitle(), QStringLiteral("Kalmet"));
    QVERIFY(w->RecentMenu()->actions().isEmpty());
    QVERIFY(boxes.texts.isEmpty());
  }
  {
    // Anything else that cannot be opened says why, as the other ways of opening do.
    auto w = StartWindow(folder, boxes);
    QVERIFY(w);
    const QString dir = folder.QPath() + "/x.xml";
    QVERIFY(QDir().mkpath(dir));
    w->SetCommandLineFile(dir);
    w->show();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.texts[0],
             "Не удалось открыть файл сеанса \"" + dir + "\". Это папка, а не файл сеанса.");
    boxes.texts.clear();
  }
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->SetCommandLineFile(folder.Write("cmd.Z5K", Z5KContainer(Stream(3, 5, 2), Slices(5))));
  w->show();
  QTRY_COMPARE(w->FrameJournal()->Model().RowCount(), 5);
  QVERIFY(w->windowTitle().contains(QStringLiteral("Скв. 77")));
  QVERIFY(w->windowTitle().endsWith(QStringLiteral(" — cmd.Z5K")));
  QVERIFY(boxes.texts.isEmpty());
}

QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
