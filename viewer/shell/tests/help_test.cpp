// The about box and the help window (F1), which needs no browser.
#include "shell_test_support.h"

namespace fs = std::filesystem;
using namespace kalmet;
using namespace kalmet::shell;
using namespace kalmet::shell::testing;

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void AboutAndHelp();
  void HelpWindowNeedsNoBrowser();
};

void HelpTest::AboutAndHelp() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  // The about box: the build's version and where the settings are kept.
  w->Action("acAbout")->trigger();
  QCOMPARE(boxes.captions, QStringList{QStringLiteral("О программе")});
  QVERIFY(boxes.texts[0].startsWith(QStringLiteral("Kalmet. Версия " KALMET_VERSION)));
  QVERIFY(boxes.texts[0].contains(w->SettingsPath()));
  // The help page ships in the program folder; a folder without it says so on F1.
  QVERIFY(QFileInfo(QStringLiteral(KALMET_PROGRAM_DIR "/Help/kalmet.html")).isFile());
  QCOMPARE(w->HelpFile(), folder.QPath() + "/Help/kalmet.html");
  w->Action("acHelp")->trigger();
  QCOMPARE(boxes.texts.size(), 2);
  QVERIFY(boxes.texts[1].contains(w->HelpFile()));
}

// F1 shows the help page in the program's own window: contents, back and forward, search;
// the page covers the graph keys, zoom and pan, the crosshair, search, output and the
// command line.
void HelpTest::HelpWindowNeedsNoBrowser() {
  ProgramFolder folder;
  fs::create_directories(folder.Path() / "Help");
  fs::copy_file(KALMET_PROGRAM_DIR "/Help/kalmet.html", folder.Path() / "Help/kalmet.html");
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->show();
  w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  QCOMPARE(w->HelpWindow(), nullptr);
  QTest::keyClick(w.get(), Qt::Key_F1);
  THelpWindow* help = w->HelpWindow();
  QVERIFY(help);
  QVERIFY(help->isVisible());
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  QCOMPARE(help->BrowserLink()->text().contains(QStringLiteral("Открыть в браузере")), true);

  const QString text = help->Browser()->toPlainText();
  for (const char* needle :
       {"Ctrl+←", "Ctrl+→", "Ctrl+Home", "Ctrl+End", "Ctrl+0", "Ctrl+↑", "Ctrl+↓", "Ctrl+G",
        "Перекрестье", "Увеличить участок", "Сдвинуть", "Ctrl+F", "Печать", "в Excel",
        "kalmet --print", "kalmet-cli --help"}) {
    QVERIFY2(text.contains(QString::fromUtf8(needle)), needle);
  }

  // The contents are the page's headings; one leads there, Back returns.
  QStringList sections;
  QTreeWidget* contents = help->Contents();
  for (int i = 0; i < contents->topLevelItemCount(); ++i)
    sections << contents->topLevelItem(i)->text(0);
  for (const char* section : {"Графики", "Печать и Excel", "Клавиатура", "Командная строка"}) {
    QVERIFY2(sections.contains(QString::fromUtf8(section)), qPrintable(sections.join('|')));
  }
  QVERIFY(!help->BackAction()->isEnabled());
  QTreeWidgetItem* cli =
      contents->topLevelItem(int(sections.indexOf(QStringLiteral("Командная строка"))));
  contents->setCurrentItem(cli);
  emit contents->itemActivated(cli, 0);
  QCOMPARE(help->Browser()->source().fragment(), QStringLiteral("cli"));
  QVERIFY(help->BackAction()->isEnabled());
  help->BackAction()->trigger();
  QCOMPARE(help->Browser()->source().fragment(), QString());
  QVERIFY(help->ForwardAction()->isEnabled());

  // Ctrl+F, typing, F3 round the page; a text that is nowhere says so.
  help->activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), help);
  QTest::keyClick(help->Browser(), Qt::Key_F, Qt::ControlModifier);
  QVERIFY(help->SearchField()->hasFocus());
  QTest::keyClicks(help->SearchField(), QStringLiteral("xlsx"));
  QCOMPARE(help->Browser()->textCursor().selectedText(), QStringLiteral("xlsx"));
  const int first = help->Browser()->textCursor().selectionStart();
  QTest::keyClick(help->SearchField(), Qt::Key_F3);
  const int second = help->Browser()->textCursor().selectionStart();
  QVERIFY(second != first);
  QTest::keyClick(help->SearchField(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(help->Browser()->textCursor().selectionStart(), first);
  // A text that is nowhere leaves the place read.
  const int scrolled = help->Browser()->verticalScrollBar()->value();
  QVERIFY(scrolled > 0);
  help->SearchField()->setText(QStringLiteral("йцукен"));
  QVERIFY(!help->FindText());
  QCOMPARE(help->Browser()->verticalScrollBar()->value(), scrolled);
  QCOMPARE(help->findChild<QLabel*>(QStringLiteral("HelpFound"))->text(),
           QStringLiteral("Не найдено"));

  // F1 again brings the same window back.
  help->close();
  w->Action("acHelp")->trigger();
  QCOMPARE(w->HelpWindow(), help);
  QVERIFY(help->isVisible());
}

QTEST_MAIN(HelpTest)
#include "help_test.moc"
