// The window's settings file: what it keeps over a restart, and the window's placement.
#include "shell_test_support.h"

using namespace kalmet;
using namespace kalmet::shell;
using namespace kalmet::shell::testing;

class WindowSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void SettingsRoundTrip();
  void PlacementStaysPutOverRestarts();
};

void WindowSettingsTest::SettingsRoundTrip() {
  ProgramFolder folder;
  const QString ini = folder.QPath() + "/Kalmet.ini";
  QCOMPARE(SettingsFile(folder.QPath()), ini);
  {
    QSettings s(ini, QSettings::IniFormat);
    s.setValue("MainForm/Width", 900);
  }
  Boxes boxes;
  QRect before;
  {
    auto w = MakeWindow(boxes);
    before = w->geometry();
    QVERIFY(w->Start(folder.QPath()));
    // Only the width is in the file.
    QCOMPARE(w->width(), 900);
    QCOMPARE(w->height(), before.height());
    QCOMPARE(w->WorkDir(), QStringLiteral("."));
    w->resize(1010, 650);
    w->move(40, 30);
    w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
    w->close();
  }
  const TSettings s = LoadSettings(ini);
  QCOMPARE(s.Width.value_or(0), 1010);
  QCOMPARE(s.Height.value_or(0), 650);
  QCOMPARE(s.WorkDir.value_or(""), folder.QPath() + "/sessions");
  QCOMPARE(s.RecentFiles, QStringList{folder.QPath() + "/sessions/v1.xml"});
  QVERIFY(!QSettings(ini, QSettings::IniFormat).contains("MainForm/Debug"));
  {
    auto w = StartWindow(folder, boxes);
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(1010, 650));
    QCOMPARE(w->WorkDir(), folder.QPath() + "/sessions");
    QCOMPARE(w->RecentMenu()->actions().size(), 1);
  }
  QCOMPARE(AddRecentFile({"a", "b", "c"}, "b"), (QStringList{"b", "a", "c"}));
  QStringList many;
  for (int i = 0; i < 10; ++i) many = AddRecentFile(many, QString::number(i));
  QCOMPARE(many.size(), kMaxRecentFiles);
  QCOMPARE(many.front(), QStringLiteral("9"));
}

void WindowSettingsTest::PlacementStaysPutOverRestarts() {
  ProgramFolder folder;
  const QString ini = folder.QPath() + "/Kalmet.ini";
  Boxes boxes;
  // Start, show and close three times: the second and third start where the first ended.
  QList<QRect> frames, clients;
  for (int run = 0; run < 3; ++run) {
    auto w = StartWindow(folder, boxes);
    QVERIFY(w);
    if (run == 0) {
      w->resize(820, 610);
      w->move(130, 95);
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    frames << w->frameGeometry();
    clients << w->geometry();
    w->close();
  }
  QCOMPARE(frames[1], frames[0]);
  QCOMPARE(frames[2], frames[0]);
  QCOMPARE(clients[2], clients[0]);
  QCOMPARE(clients[0].size(), QSize(820, 610));
  // The four keys alone (a file written before Qt's record was kept) give the same place:
  // Left and Top are the frame's corner, Width and Height the client area.
  const TSettings saved = LoadSettings(ini);
  QVERIFY(!saved.Geometry.isEmpty());
  QCOMPARE(QPoint(saved.Left.value_or(-1), saved.Top.value_or(-1)), frames[0].topLeft());
  QCOMPARE(QSize(saved.Width.value_or(-1), saved.Height.value_or(-1)), clients[0].size());
  QSettings(ini, QSettings::IniFormat).remove("MainForm/Geometry");
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QCOMPARE(w->frameGeometry(), frames[0]);
  QVERIFY(boxes.texts.isEmpty());
}

QTEST_MAIN(WindowSettingsTest)
#include "window_settings_test.moc"
