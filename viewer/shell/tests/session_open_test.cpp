// Opening sessions in the window: the pages, title and layout by session kind, failed and
// cut loads, drops and recent files, the bundled samples, and the screenshot mode.
#include "shell_test_support.h"

using namespace kalmet;
using namespace kalmet::shell;
using namespace kalmet::shell::testing;

class SessionOpenTest : public QObject {
  Q_OBJECT

 private slots:
  void SessionKindsDecidePagesTitleAndLayout();
  void FailedLoadsLeaveTheViewsCleared_data();
  void FailedLoadsLeaveTheViewsCleared();
  void CutFilesShowWhatTheyHoldAndSaySo_data();
  void CutFilesShowWhatTheyHoldAndSaySo();
  void DropAndRecentFilesOpenSessions();
  void SamplesShowWhatTheGeneratorWrote_data();
  void SamplesShowWhatTheGeneratorWrote();
  void ScreenshotModeOpensALargeSessionOnce();
};

void SessionOpenTest::SessionKindsDecidePagesTitleAndLayout() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  QTabWidget* pages = w->PageControl();
  const SessionContext& ctx = w->Engine().ctx;

  // A version-0 controller: 5-minute and hourly graphs, its setup pages.
  w->OpenSession(folder.Write("v0.XML", XmlSession("КСУ-1.2")));
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  QCOMPARE(ctx.iVersionMajor, 0);
  QVERIFY(w->windowTitle().contains(QStringLiteral("Скв. 1203")));
  QVERIFY(pages->isTabVisible(kPageGraph5) && pages->isTabVisible(kPageGraphHour));
  QVERIFY(!pages->isTabVisible(kPageGraphArchive));
  QVERIFY(!w->Setups()->isTabVisible(0));
  QVERIFY(VisibleTabs(w->Setups()) >= 1);
  QVERIFY(pages->isEnabled());
  QCOMPARE(w->StatusPanel()->text(), QString());

  // A ".Z5K" session: the common chart replaces the archive page, the period buttons
  // go, and the journal shows the measurement slices in their 28 columns.
  w->OpenSession(folder.Write("m.Z5K", Z5KContainer(Stream(3, 5, 2), Slices(4))));
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  QVERIFY(ctx.bZ5K);
  QVERIFY(pages->isTabVisible(kPageCommonChart));
  QVERIFY(!pages->isTabVisible(kPageGraphArchive));
  QVERIFY(!pages->isTabVisible(kPageGraph5));
  QVERIFY(!w->PeriodButtonsShown());
  QCOMPARE(w->FrameJournal()->Model().columnCount(), 28);
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 4);
  QCOMPARE(w->FrameJournal()->Model().headerData(27, Qt::Horizontal).toString(),
           QStringLiteral(" Виб.Z,g"));
  QCOMPARE(w->PeriodLabel()->text(), QStringLiteral("Полный журнал"));

  // A version-1 ".xml" after it: archive graphs again, no measurement journal left.
  w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
  QVERIFY(!ctx.bZ5K);
  QVERIFY(pages->isTabVisible(kPageGraphArchive));
  QVERIFY(!pages->isTabVisible(kPageCommonChart));
  QVERIFY(w->PeriodButtonsShown());
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  QCOMPARE(w->FrameJournal()->Model().columnCount(), 16);
  // The user's widths stay while the layout does and go when it changes.
  QHeaderView* header = w->FrameJournal()->Tree()->header();
  header->resizeSection(4, 333);
  w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
  QCOMPARE(header->sectionSize(4), 333);

  // A ".Z4K" of protocol 2.
  w->OpenSession(folder.Write("p2.z4k", Stream(3, 5, 2)));
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  QCOMPARE(ctx.iVersionMajor, 3);
  // The reader's title, then the file's name.
  QCOMPARE(w->windowTitle(), QString::fromStdString(ctx.sTitle) + QStringLiteral(" — p2.z4k"));
  QVERIFY(w->windowTitle().contains(QStringLiteral("Скв. 77")));
  QVERIFY(pages->isTabVisible(kPageGraphArchive));
  QCOMPARE(w->FrameJournal()->Model().headerData(4, Qt::Horizontal).toString(),
           QStringLiteral(" Ia,А"));
  QVERIFY(header->sectionSize(4) != 333);
}

// The damaged inputs of the window and the command line; each names its file, bytes
// (none: a path that is not a file) and the cause the user must read.
void SessionOpenTest::FailedLoadsLeaveTheViewsCleared_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("cause");
  const QString notSession = QStringLiteral("Это не файл сеанса: ");
  std::string random(4000, '\0');
  uint32_t seed = 12345;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  const QByteArray noise = QByteArray::fromStdString(random);
  const std::string header = Z5KHeader();
  QTest::newRow("missing file") << "absent.xml" << QByteArray() << "Файл не найден";
  QTest::newRow("folder") << "folder.Z5K" << QByteArray() << "Это папка, а не файл сеанса";
  QTest::newRow("unknown extension")
      << "s.txt" << QByteArray("x")
      << "Неизвестный тип файла «.txt»: ожидается .xml, .Z4K или .Z5K";
  QTest::newRow("declaration without encoding")
      << "d.xml" << QByteArray("<?xml version=\"1.0\"?><Other/>")
      << "В объявлении XML не указана кодировка (значит, UTF-8), ожидается «windows-1251»";
  QTest::newRow("wrong root") << "r.xml" << QByteArray("<Other><Value/></Other>")
                              << notSession + "корневой элемент «Other» вместо «SessionReadedData»";
  QTest::newRow("broken xml") << "b.xml" << QByteArray("<SessionReadedData><Value")
                              << notSession +
                                     "не прочитано ни одной переменной (ошибка XML в "
                                     "позиции ";
  QTest::newRow("empty xml") << "e.xml" << QByteArray()
                             << notSession + "ошибка XML в позиции 0: нет корневого элемента";
  QTest::newRow("text file") << "t.xml" << QByteArray("Journal of the pump\r\n")
                             << notSession + "ошибка XML в позиции 20: нет корневого элемента";
  QTest::newRow("unreadable file") << "locked.Z4K" << QByteArray("x") << "Нет доступа к файлу";
  QTest::newRow("random xml") << "n.xml" << noise << notSession;
  QTest::newRow("utf-8 xml") << "u.xml"
                             << QByteArray(
                                    "<?xml version='1.0' encoding='utf-8'?>\n"
                                    "<SessionReadedData/>")
                             << "Файл записан в кодировке «utf-8», ожидается «windows-1251»";
  QTest::newRow("xml without values")
      << "v.xml" << QByteArray::fromStdString(XmlSession("2.13.4", ""))
      << notSession + "не прочитано ни одной переменной";
  QTest::newRow("empty Z4K") << "e.Z4K" << QByteArray() << notSession + "в нём нет ни одной записи";
  QTest::newRow("random Z4K") << "n.Z4K" << noise
                              << notSession + "данные обрываются в первой же записи";
  QTest::newRow("short Z5K") << "d.Z5K" << QByteArray("short") << "Неверный формат заголовка";
  QTest::newRow("zero-section Z5K")
      << "z.Z5K" << QByteArray::fromStdString(header) << notSession + "в нём нет ни одной записи";
  QTest::newRow("damaged Z5K") << "s.Z5K"
                               << QByteArray::fromStdString(header +
                                                            std::string("\x03\xFF\x00\x00\x00x", 6))
                               << "Неверный размер секции";
  QTest::newRow("random Z5K") << "n.Z5K" << noise << "";
  // 200 KB of random bytes read as a few records before one runs past the end: no
  // session, also as the data section of a well-formed container.
  std::string big(200 * 1024, '\0');
  for (char& c : big) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  QTest::newRow("random 200 KB Z4K")
      << "big.Z4K" << QByteArray::fromStdString(big) << notSession + "в нём нет версии контроллера";
  QTest::newRow("random 200 KB Z5K data section")
      << "big.Z5K" << QByteArray::fromStdString(Z5KContainer(big, Slices(3)))
      << notSession + "в нём нет версии контроллера";
  QTest::newRow("folder named as xml")
      << "folder.xml" << QByteArray() << "Это папка, а не файл сеанса";
}

// A good session with alarms first, so that anything left of it would show; then the
// damaged input: one box naming the file and the cause, the window as before any session
// and enabled, the file untouched.
void SessionOpenTest::FailedLoadsLeaveTheViewsCleared() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, cause);
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->OpenSession(QStringLiteral(KALMET_SOURCE_DIR "/samples/ksu-v1-pump.Z5K"));
  QVERIFY(w->FrameJournal()->Model().RowCount() > 0);
  QVERIFY(VisibleTabs(w->Setups()) >= 1 && !w->Setups()->isTabVisible(0));
  QVERIFY(w->PageControl()->isTabVisible(kPageAlarms));
  QVERIFY(w->windowTitle() != QStringLiteral("Kalmet"));
  QVERIFY(boxes.texts.isEmpty());

  QString file = folder.QPath() + "/sessions/" + name;
  if (name.startsWith(QStringLiteral("folder"))) {
    QDir().mkpath(file);
  } else if (!name.startsWith(QStringLiteral("absent"))) {
    file = folder.Write(name.toStdString(), bytes.toStdString());
  }
  if (name.startsWith(QStringLiteral("locked"))) {
    // The superuser reads any file.
    if (::geteuid() == 0) QSKIP("run as the superuser: every file is readable");
    QFile::setPermissions(file, {});
  }
  const QFileInfo before(file);
  QStringList log;
  SetLogObserver(
      [&log](std::string_view line) { log << QString::fromUtf8(line.data(), line.size()); });
  w->OpenSession(file);
  SetLogObserver(nullptr);

  QCOMPARE(boxes.texts.size(), 1);
  QCOMPARE(boxes.captions.join(','), QStringLiteral("Kalmet"));
  const QString prefix = "Не удалось открыть файл сеанса \"" + file + "\". ";
  QVERIFY2(boxes.texts[0].startsWith(prefix + cause), qPrintable(boxes.texts[0]));
  QVERIFY2(boxes.texts[0].endsWith('.') && !boxes.texts[0].contains('\n'),
           qPrintable(boxes.texts[0]));
  // Nothing of either file is shown: title, journal, trace, alarms, setups, pages.
  const SessionContext& ctx = w->Engine().ctx;
  QCOMPARE(w->windowTitle(), QStringLiteral("Kalmet"));
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  QCOMPARE(w->FrameTrace()->RowCount(), 0);
  QVERIFY(!w->PageControl()->isTabVisible(kPageAlarms));
  QCOMPARE(w->Alarms()->RecordList()->rowCount(), 0);
  for (int slot = 1; slot < TSetupPages::kSlots; ++slot) {
    const auto& m = w->Setups()->GridModel(slot);
    for (int r = 0; r < m.rowCount(); ++r) QVERIFY(m.data(m.index(r, 1)).toString().isEmpty());
  }
  QCOMPARE(ctx.slInputData.Count(), 0);
  QCOMPARE(ctx.slJournal.Count(), 0);
  QCOMPARE(ctx.iVersionMajor, -1);
  QVERIFY(w->PageControl()->isTabVisible(kPageGraphArchive));
  QVERIFY(!w->PageControl()->isTabVisible(kPageCommonChart));
  QCOMPARE(w->PeriodLabel()->text(), QString());
  QVERIFY(w->PageControl()->isEnabled());
  QVERIFY(w->Action("acOpen")->isEnabled());
  QVERIFY(!w->Loading());
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QCOMPARE(w->StatusPanel()->text(), QString());
  QCOMPARE(w->Notice(), nullptr);
  // The log has the same text.
  QVERIFY2(log.join('\n').contains(boxes.texts[0]), qPrintable(log.join('\n')));
  // No input is written to.
  const QFileInfo after(file);
  QCOMPARE(after.exists(), before.exists());
  if (before.isFile() && before.isReadable()) {
    QCOMPARE(after.lastModified(), before.lastModified());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
  }
}

void SessionOpenTest::CutFilesShowWhatTheyHoldAndSaySo_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("warnings");
  QTest::addColumn<int>("rows");
  const std::string stream = Stream(3, 5, 2);
  const std::string z5k = Z5KContainer(stream, Slices(4));
  // Cut inside the last record: five of the six records are read.
  QTest::newRow("Z4K") << "c.Z4K" << QByteArray::fromStdString(stream.substr(0, stream.size() - 2))
                       << QStringList{"Файл \"%1\" обрезан: прочитано записей: 5, остальное не "
                                      "загружено."}
                       << 0;
  // Cut in the third of four measurement slices: two are kept.
  QTest::newRow("Z5K measurement section")
      << "m.Z5K" << QByteArray::fromStdString(z5k.substr(0, z5k.size() - 96 - 50))
      << QStringList{"Журнал измерений файла \"%1\" обрезан: прочитано срезов: 2, остальное не "
                     "загружено."}
      << 2;
  // Cut in the data section: the measurement section after it is lost too.
  const std::string cutStream = Z5KContainer(stream).substr(0, Z5KHeader().size() + 5 + 30);
  QTest::newRow("Z5K data section")
      << "d.Z5K" << QByteArray::fromStdString(cutStream)
      << QStringList{"Файл \"%1\" обрезан: прочитано записей: 2, остальное не загружено.",
                     "Журнал измерений файла \"%1\" обрезан: прочитано срезов: 0, остальное не "
                     "загружено."}
      << 0;
  const std::string xml = XmlSession("2.13.4", kOneValue + kOneValue);
  QTest::newRow("xml") << "x.xml" << QByteArray::fromStdString(xml.substr(0, xml.size() - 40))
                       << QStringList{"Файл \"%1\" обрезан: прочитано записей: 1, остальное не "
                                      "загружено."}
                       << 0;
}

// A file cut short: what it holds is shown, the status panel and a non-modal notice say
// it is cut and how much was read; no error box; the file untouched.
void SessionOpenTest::CutFilesShowWhatTheyHoldAndSaySo() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, warnings);
  QFETCH(int, rows);
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->show();
  const QString file = folder.Write(name.toStdString(), bytes.toStdString());
  const QDateTime modified = QFileInfo(file).lastModified();
  w->OpenSession(file);
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  for (QString& line : warnings) line = line.arg(file);
  QCOMPARE(w->StatusPanel()->text(), warnings.join(' '));
  QVERIFY(w->Notice());
  QVERIFY(w->Notice()->isVisible());
  QCOMPARE(w->Notice()->windowModality(), Qt::NonModal);
  QCOMPARE(w->Notice()->text(), warnings.join('\n'));
  QVERIFY(w->windowTitle() != QStringLiteral("Kalmet"));
  QCOMPARE(w->FrameJournal()->Model().RowCount(), rows);
  QVERIFY(w->PageControl()->isEnabled());
  // The next open closes the notice and clears the panel.
  w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
  QCOMPARE(w->Notice(), nullptr);
  QCOMPARE(w->StatusPanel()->text(), QString());
  QCOMPARE(QFileInfo(file).lastModified(), modified);
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), bytes);
}

void SessionOpenTest::DropAndRecentFilesOpenSessions() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  const QString session = folder.Write("drop.Z5K", Z5KContainer(Stream(3, 5, 2), Slices(2)));
  auto drop = [&](const QString& file) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.get(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w.get(), &dropped);
    QCoreApplication::processEvents();
    return true;
  };
  QVERIFY(!drop(folder.QPath() + "/notes.txt"));
  QVERIFY(drop(session));
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 2);
  QCOMPARE(w->RecentMenu()->actions().size(), 1);
  w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  QCOMPARE(w->RecentMenu()->actions().size(), 2);
  w->RecentMenu()->actions()[1]->trigger();  // the ".Z5K" again
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 2);
  QVERIFY(boxes.texts.isEmpty());
  // A file that does not open is not offered again.
  w->OpenSession(folder.Write("broken.Z5K", "not a session"));
  QCOMPARE(boxes.texts.size(), 1);
  QCOMPARE(w->RecentMenu()->actions().size(), 2);
  QVERIFY(!w->RecentMenu()->actions()[0]->text().contains(QStringLiteral("broken")));
  // A recent file deleted since: its error is shown and it leaves the list.
  QFile::remove(session);
  w->RecentMenu()->actions()[0]->trigger();
  QCOMPARE(boxes.texts.size(), 2);
  QCOMPARE(w->RecentMenu()->actions().size(), 1);
}

void SessionOpenTest::SamplesShowWhatTheGeneratorWrote_data() {
  QTest::addColumn<QString>("file");
  const QDir samples(QStringLiteral(KALMET_SOURCE_DIR "/samples"));
  for (const QString& name : samples.entryList({"*.xml", "*.Z4K", "*.Z5K"}, QDir::Files)) {
    QTest::newRow(qPrintable(name)) << samples.filePath(name);
  }
}

// Each bundled sample with the diagnostic pages on: title, pages by session kind, the
// journal in its three modes, the trace, the alarms and the setups against its facts.
void SessionOpenTest::SamplesShowWhatTheGeneratorWrote() {
  QFETCH(QString, file);
  QFile factsFile(file + ".facts.json");
  QVERIFY(factsFile.open(QIODevice::ReadOnly));
  const QJsonObject facts = QJsonDocument::fromJson(factsFile.readAll()).object();
  ProgramFolder folder;
  QSettings(folder.QPath() + "/Kalmet.ini", QSettings::IniFormat).setValue("MainForm/Debug", 1);
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->OpenSession(file);
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  const SessionContext& ctx = w->Engine().ctx;
  QTabWidget* pages = w->PageControl();

  QVERIFY(w->windowTitle().contains(facts["well"].toString()));
  QVERIFY(w->windowTitle().contains(facts["cluster"].toString()));
  const int protocol = facts["protocol"].toInt();
  const bool z5k = file.endsWith(".Z5K");
  QCOMPARE(ctx.iProtocol, protocol);
  QCOMPARE(pages->isTabVisible(kPageGraph5), protocol == 0);
  QCOMPARE(pages->isTabVisible(kPageGraphHour), protocol == 0);
  QCOMPARE(pages->isTabVisible(kPageGraphArchive), protocol != 0 && !z5k);
  QCOMPARE(pages->isTabVisible(kPageCommonChart), protocol != 0 && z5k);
  QCOMPARE(pages->isTabVisible(kPageAlarms), facts["alarms"].toInt() > 0);

  TFrameJournal& f = *w->FrameJournal();
  // A ".Z5K" journal shows the measurement slices, the others the graph samples.
  QCOMPARE(f.Model().RowCount(),
           ctx.Journal.Count() + (z5k ? ctx.slMeasurement.Count() : ctx.slGraph.Count()));
  f.SetMode(TJournalMode::kEvents);
  QCOMPARE(f.Model().RowCount(), facts["journal-events"].toInt());
  int red = 0;
  for (int i = 0; i < ctx.Journal.Count(); ++i) red += ctx.Journal.GetEvent(i)->Color == kStopColor;
  f.SetMode(TJournalMode::kStops);
  QCOMPARE(f.Model().RowCount(), red);
  QVERIFY(red > 0);
  QCOMPARE(w->FrameTrace()->RowCount(), facts["trace-records"].toInt());

  if (facts["alarms"].toInt() > 0) {
    QTableWidget* records = w->Alarms()->RecordList();
    QCOMPARE(records->rowCount(), facts["alarms"].toInt());
    QCOMPARE(records->item(0, 0)->text() + "=" + records->item(0, 1)->text(),
             facts["newest-alarm"].toString());
    QVERIFY(w->Alarms()->ParamList()->rowCount() > 0);
  }

  for (const QJsonValue& v : facts["setups"].toArray()) {
    const QString name = v["name"].toString(), value = v["value"].toString();
    bool found = false;
    for (int slot = 1; slot < TSetupPages::kSlots && !found; ++slot) {
      const auto& m = w->Setups()->GridModel(slot);
      for (int r = 0; r < m.rowCount() && !found; ++r) {
        found =
            m.data(m.index(r, 0)).toString() == name && m.data(m.index(r, 1)).toString() == value;
      }
    }
    QVERIFY2(found, qPrintable(name + " = " + value));
  }

  QCOMPARE(w->Unpacked().rowCount(), facts["image-records"].toInt());
}

// The program itself in screenshot mode on a session large enough that its load pumps
// messages for a while: it opens the file once, saves the pages after the load and ends
// cleanly (it used to open twice and save from a timer in the middle of the second load).
void SessionOpenTest::ScreenshotModeOpensALargeSessionOnce() {
  ProgramFolder folder;
  const QString bin = qEnvironmentVariable("KALMET_PROGRAM_DIR", KALMET_PROGRAM_DIR);
  const QString kalmet = folder.QPath() + "/kalmet";
  QVERIFY(QFile::copy(bin + "/kalmet", kalmet));
  const QString session = folder.QPath() + "/big.Z5K";
  QProcess gen;
  gen.start(bin + "/kalmet-sessiongen",
            {"--protocol", "2", "--kind", "z5k", "--seed", "7", "--events", "200000",
             "--graph-points", "4000", "--slices", "2000", "-o", session});
  QVERIFY(gen.waitForFinished(60000));
  QCOMPARE(gen.exitCode(), 0);

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  const QString shots = folder.QPath() + "/shots";
  run.start(kalmet, {"--screenshot", shots, session});
  QVERIFY(run.waitForFinished(60000));
  QCOMPARE(run.exitStatus(), QProcess::NormalExit);
  QCOMPARE(run.exitCode(), 0);
  for (const char* page : {"journal_all", "journal_events", "journal_stops", "setups", "trace",
                           "graphs_common", "graphs_common_tracker"}) {
    QVERIFY2(QImage(shots + "/" + page + ".png").width() > 0, page);
  }
  QDir logs(folder.QPath() + "/Logs");
  QString text;
  for (const QString& name : logs.entryList(QDir::Files)) {
    QFile f(logs.filePath(name));
    QVERIFY(f.open(QIODevice::ReadOnly));
    text += QString::fromUtf8(f.readAll());
  }
  QCOMPARE(text.count(QStringLiteral("Открытие файла ")), 1);
}

QTEST_MAIN(SessionOpenTest)
#include "session_open_test.moc"
