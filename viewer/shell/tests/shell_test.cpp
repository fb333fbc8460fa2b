// The window on the offscreen platform: start-up and its failures, opening sessions of
// each kind, the journal, trace, setups and alarm pages, settings, drops and recent files.
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>

#include "alarm_page.h"
#include "common/cp1251.h"
#include "diagnostic_pages.h"
#include "frame_journal.h"
#include "frame_trace.h"
#include "help_window.h"
#include "journal/alarm_log.h"
#include "journal/journal_rows.h"
#include "main_window.h"
#include "marnel/codec/journal_writer.h"
#include "program_folder.h"
#include "qt_translations.h"
#include "session/date_time.h"
#include "session/file_log.h"
#include "session/stream_writer.h"
#include "settings.h"
#include "setup_pages.h"

namespace fs = std::filesystem;
using namespace kalmet;
using namespace kalmet::shell;

namespace {

// One entry per box, in order: captions[i] belongs to texts[i].
struct Boxes {
  QStringList texts;
  QStringList captions;
};

// The lambda holds boxes by reference, so boxes must outlive the returned window.
std::unique_ptr<TFM> MakeWindow(Boxes& boxes) {
  auto w = std::make_unique<TFM>();
  w->SetMessageBox([&boxes](const QString& text, const QString& caption) {
    boxes.texts << text;
    boxes.captions << caption;
  });
  return w;
}

// Returns null when Start fails, and the reason is then in boxes.
std::unique_ptr<TFM> StartWindow(const ProgramFolder& folder, Boxes& boxes) {
  auto w = MakeWindow(boxes);
  if (!w->Start(folder.QPath())) return nullptr;
  return w;
}

// --- session files -------------------------------------------------------------------

// One value the parsers pass over: a session needs at least one.
const std::string kOneValue =
    "<Value VariableId=\"9999\" VariableValueTime=\"0 0 0 0 0 0\">1</Value>\r\n";

// Built as UTF-8 and converted to CP1251 to match the declaration; well, cluster and session time
// are fixed. An empty values string gives a root with no Value element at all.
std::string XmlSession(const std::string& version, const std::string& values = kOneValue) {
  return Utf8ToCp1251(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<SessionReadedData "
      "CSCSoftwareVersion=\"" +
      version +
      "\" WellClusterName=\"Куст 7\" OilWellName=\"Скв. 1203\" "
      "SessionTime=\"12.03.2024 10:15:00\">\r\n" +
      values + "</SessionReadedData>\r\n");
}

// A little-endian 16-bit word, low byte first: 0x0305 gives the bytes 05 03.
std::string Word(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Six records, all stamped 12.03.2024 10:15:00. The tests read Stream(3, 5, 2) back as version
// major 3, with well "Скв. 77" in the title.
std::string Stream(uint16_t major, uint16_t minor, uint16_t protocol) {
  std::string s;
  const uint32_t t = StreamTime(EncodeDate(2024, 3, 12) + EncodeTime(10, 15, 0, 0));
  AppendStreamRecord(s, 10315, 0, 0, t, Word(major));
  AppendStreamRecord(s, 10316, 0, 0, t, Word(minor));
  AppendStreamRecord(s, 10317, 0, 0, t, Word(1));
  AppendStreamRecord(s, 16370, 0, 0, t, Word(protocol));
  // The well name is CP1251 text followed by a zero byte.
  AppendStreamRecord(s, 62, 0, 0, t, Utf8ToCp1251("Скв. 77") + std::string(1, '\0'));
  AppendStreamRecord(s, 9401, 0, 0, t, std::string(4, '\0'));
  return s;
}

// Slice i is numbered i+1 and timed 09:i:00 on 12.03.2024, with the same voltages and cos in every
// slice. For example, n=4 gives slices 1 to 4 at 09:00 to 09:03.
std::string Slices(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    TMeasurementSlice s;
    s.Number = static_cast<uint32_t>(i + 1);
    s.Time = StreamTime(EncodeDate(2024, 3, 12) + EncodeTime(9, i, 0, 0));
    s.Uab = 380;
    s.Ubc = 381;
    s.Uca = 379;
    s.Cos = 0.85f;
    AppendMeasurementSlice(out, s);
  }
  return out;
}

// --- a session built in memory -------------------------------------------------------

TDateTime T(int minute) {
  // Every record of the in-memory session falls on 12.03.2024 at 12:minute, so the minutes order
  // them.
  return EncodeDate(2024, 3, 12) + EncodeTime(12, minute, 0, 0);
}

// The event's code is its minute. Each value is interned through ctx.Events and numbered from 0 in
// the order given, all with the unit "А". The returned pointer is owned by ctx.Journal once added.
TEventData* AddEvent(SessionContext& ctx, int minute, const char* name, uint32_t color,
                     std::vector<std::pair<std::string, std::string>> values = {}) {
  auto e = std::make_unique<TEventData>();
  e->DateTime = T(minute);
  e->Key = DateTimeKey(e->DateTime);
  e->Code = static_cast<uint32_t>(minute);
  e->Name = name;
  e->Color = color;
  if (!values.empty()) {
    uint32_t n = 0;
    for (auto& [exName, text] : values) {
      e->ExData.Add(TExData(ctx.Events.Text(exName), ctx.Events.Text(text), {}, "А", n++));
    }
  }
  // Pointer and key are taken before the move, after which e is empty.
  TEventData* raw = e.get();
  const TEventKey key = e->Key;
  ctx.Journal.Add(std::move(key), std::move(e));
  return raw;
}

// A graph sample with only value 1 set, to uab. It goes to slGraph, not to the journal, and has no
// name, so the journal shows it by its key.
void AddSample(SessionContext& ctx, int minute, float uab) {
  auto s = std::make_unique<TEventData>(NAN);
  s->DateTime = T(minute);
  s->Key = DateTimeKey(s->DateTime);
  s->GraphPoint = 1;
  s->SetValue(1, uab);
  const TEventKey key = s->Key;
  ctx.slGraph.Add(std::move(key), std::move(s));
}

// Protocol 1: three events (a start with values, a red stop, a message) and two samples.
void FillSession(SessionContext& ctx) {
  // Records interleave by time: events at minutes 0, 5 and 10, samples at 2 and 7. Newest first,
  // this reads message, sample 7, stop, sample 2, start.
  ctx.iProtocol = 1;
  ctx.iVersionMajor = 2;
  AddEvent(ctx, 0, "Пуск двигателя", 0x000000, {{"Ia", "52,1"}, {"", "hidden"}});
  AddSample(ctx, 2, 380);
  AddEvent(ctx, 5, "Останов: защита от перегруза", kStopColor);
  AddSample(ctx, 7, 381);
  AddEvent(ctx, 10, "Сообщение", 0xFF0000);
  // Runs after every record has been added, so the journal is built from all of them.
  BuildJournal(ctx);
}

// A row without a name, as samples are, is named by its key text; an index with no record gives an
// empty string.
QString Name(const TFrameJournal& f, int row) {
  const TEventData* r = f.Model().Rows().Record(row);
  return r ? QString::fromStdString(r->Name.empty() ? r->Key.Text() : std::string(r->Name))
           : QString();
}

std::vector<QString> Names(const TFrameJournal& f) {
  std::vector<QString> out;
  for (int i = 0; i < f.Model().Rows().Count(); ++i) out.push_back(Name(f, i));
  return out;
}

int VisibleTabs(const QTabWidget* t) {
  int n = 0;
  for (int i = 0; i < t->count(); ++i) n += t->isTabVisible(i);
  return n;
}

// Encodes the alarms, in the order given, with marnel's journal writer and returns the bytes.
TData AlarmImage(std::initializer_list<marnel::Alarm> alarms) {
  marnel::JournalWriter writer;
  for (const auto& a : alarms) writer.Append(a);
  return writer.image();
}

}  // namespace

class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  void StartUpShowsTheInitialPagesAndActions();
  void MissingLibraryOrDictionaryEndsStartUp_data();
  void MissingLibraryOrDictionaryEndsStartUp();
  void JournalModesOrderAndFragment();
  void JournalTreeDrawsNamesAcrossTheColumns();
  void TimeHeaderClickReversesAndKeepsTheEvent();
  void JournalColumnsFitTheirCaptions_data();
  void JournalColumnsFitTheirCaptions();
  void JournalSearchFiltersStepsAndClears();
  void TraceToggledByShiftCtrlSpace();
  void QtDialogsSpeakRussian();
  void SessionKindsDecidePagesTitleAndLayout();
  void FailedLoadsLeaveTheViewsCleared_data();
  void FailedLoadsLeaveTheViewsCleared();
  void CutFilesShowWhatTheyHoldAndSaySo_data();
  void CutFilesShowWhatTheyHoldAndSaySo();
  void AlarmPageListsAlarmsAndContexts();
  void SettingsRoundTrip();
  void DebugKeyShowsTheDiagnosticPages_data();
  void DebugKeyShowsTheDiagnosticPages();
  void DropAndRecentFilesOpenSessions();
  void PlacementStaysPutOverRestarts();
  void AboutAndHelp();
  void HelpWindowNeedsNoBrowser();
  void CommandLineFileOpensAtTheFirstShow();
  void SamplesShowWhatTheGeneratorWrote_data();
  void SamplesShowWhatTheGeneratorWrote();
  void ScreenshotModeOpensALargeSessionOnce();
};

void ShellTest::StartUpShowsTheInitialPagesAndActions() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  // Before any session the title is the program name alone.
  QCOMPARE(w->windowTitle(), QStringLiteral("Kalmet"));
  QTabWidget* pages = w->PageControl();
  // Twelve pages in all, some of them hidden.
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
  // Each page's visibility must match the table exactly.
  for (auto [page, shown] : visible) QCOMPARE(pages->isTabVisible(page), shown);
  for (const char* a : {"acOpen", "acExit", "acHelp", "acAbout"}) {
    QVERIFY2(w->Action(a)->isEnabled(), a);
  }
  // Nothing to print or export before a session.
  for (const char* a : {"acPrint", "acExcel"}) QVERIFY2(!w->Action(a)->isEnabled(), a);
  // The shortcuts are the platform's standard keys for open, print and help.
  QCOMPARE(w->Action("acOpen")->shortcut(), QKeySequence(QKeySequence::Open));
  QCOMPARE(w->Action("acPrint")->shortcut(), QKeySequence(QKeySequence::Print));
  QCOMPARE(w->Action("acHelp")->shortcut(), QKeySequence(QKeySequence::HelpContents));
  QVERIFY(!w->Action("acPultex")->isEnabled());  // no communication program here
  // The journal shows the columns of the default layout and no rows; only the
  // placeholder setup page is shown.
  QCOMPARE(w->FrameJournal()->Model().columnCount(), 16);
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  // Only slot 0, the placeholder, is visible.
  QCOMPARE(VisibleTabs(w->Setups()), 1);
  QVERIFY(w->Setups()->isTabVisible(0));
}

// Each row removes one path from a fresh program folder and gives text that the single box must
// contain. A "%1" is filled with the folder path; rows without one are compared as they stand.
void ShellTest::MissingLibraryOrDictionaryEndsStartUp_data() {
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

void ShellTest::MissingLibraryOrDictionaryEndsStartUp() {
  QFETCH(QString, remove);
  QFETCH(QString, names);
  ProgramFolder folder;
  // The path to remove is relative to the program folder.
  folder.Remove(remove.toUtf8().constData());
  Boxes boxes;
  auto w = MakeWindow(boxes);
  QVERIFY(!w->Start(folder.QPath()));
  // One box only, even when several dictionaries are gone along with their folder.
  QCOMPARE(boxes.texts.size(), 1);
  QVERIFY2(boxes.texts[0].contains(names.arg(folder.QPath())), qPrintable(boxes.texts[0]));
  QVERIFY2(boxes.texts[0].endsWith(QStringLiteral("Продолжение работы невозможно!")),
           qPrintable(boxes.texts[0]));
}

void ShellTest::JournalModesOrderAndFragment() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  SessionContext& ctx = w->Engine().ctx;
  // Fills the engine's context directly and refills the journal frame, without reading any file.
  FillSession(ctx);
  TFrameJournal& f = *w->FrameJournal();
  f.Refill();
  const QString sample2 = QString::fromStdString(DateTimeKey(T(2)));
  const QString sample7 = QString::fromStdString(DateTimeKey(T(7)));
  using V = std::vector<QString>;
  QCOMPARE(Names(f),
           (V{"Сообщение", sample7, "Останов: защита от перегруза", sample2, "Пуск двигателя"}));
  QCOMPARE(f.Model().columnCount(), 16);
  // Column 4 is the start's named value "Ia" with its unit. The value with an empty name gets no
  // column.
  QCOMPARE(f.Model().headerData(4, Qt::Horizontal).toString(), QStringLiteral(" Ia, А"));
  // Row 1 is the sample at minute 7, and its value 381 is right-aligned in eight characters.
  QCOMPARE(f.Model().data(f.Model().RowIndex(1, 1)).toString(), QStringLiteral("     381"));
  // Column 0 of row 0 is the time of the newest event, minute 10.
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

  // kEvents drops the samples; kStops keeps only the event drawn in kStopColor.
  f.SetMode(TJournalMode::kEvents);
  QCOMPARE(Names(f), (V{"Сообщение", "Останов: защита от перегруза", "Пуск двигателя"}));
  f.SetMode(TJournalMode::kStops);
  QCOMPARE(Names(f), (V{"Останов: защита от перегруза"}));
  // Reversing a one-row list changes nothing visible, but the order is kept: back in kAll, the
  // oldest row comes first.
  f.ToggleOrder();
  QCOMPARE(Names(f), (V{"Останов: защита от перегруза"}));
  f.SetMode(TJournalMode::kAll);
  QCOMPARE(Names(f).front(), QStringLiteral("Пуск двигателя"));

  // Fragment bounds are keys; a lower bound after the upper leaves the tree empty.
  f.SetFragment(" " + DateTimeKey(T(3)), DateTimeKey(T(7)) + " ");
  f.Refill();
  QCOMPARE(Names(f), (V{"Останов: защита от перегруза", sample7}));
  // With the lower bound after the upper, no row passes.
  f.SetFragment(DateTimeKey(T(8)), DateTimeKey(T(3)));
  f.Refill();
  QCOMPARE(f.Model().RowCount(), 0);
  // Empty bounds lift the fragment, and all five rows return.
  f.SetFragment({}, {});
  f.Refill();
  QCOMPARE(f.Model().RowCount(), 5);
}

void ShellTest::JournalTreeDrawsNamesAcrossTheColumns() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  FillSession(w->Engine().ctx);
  TFrameJournal& f = *w->FrameJournal();
  // A fixed size and a shown window make the tree paint its columns at real widths.
  w->resize(1000, 600);
  w->show();
  f.Refill();
  // Clearing the selection and the current index keeps highlight colours out of the grabbed
  // pixels.
  f.Tree()->clearSelection();
  f.Tree()->setCurrentIndex({});
  QCoreApplication::processEvents();
  const QImage image = f.Tree()->viewport()->grab().toImage();
  // Row 2 is the red stop: its name starts after the time column and runs on past
  // column 2, which has no text of its own.
  const QRect row = f.Tree()->visualRect(f.Model().RowIndex(2));
  const QHeaderView* h = f.Tree()->header();
  // Counts the pixels of one exact colour between two x positions, over every y of the row.
  auto count = [&](int from, int to, QRgb colour) {
    int n = 0;
    for (int x = from; x < to; ++x) {
      for (int y = row.top(); y <= row.bottom(); ++y) n += image.pixel(x, y) == colour;
    }
    return n;
  };
  const QRgb red = qRgb(255, 0, 0);
  // The left edge up to column 1 is the time column, and it must have no red.
  QCOMPARE(count(0, h->sectionPosition(1), red), 0);
  // Red in both column 2 and column 3 shows the name drawn across them.
  QVERIFY(count(h->sectionPosition(2), h->sectionPosition(3), red) > 0);
  QVERIFY(count(h->sectionPosition(3), h->sectionPosition(4), red) > 0);
  // The background is the journal's grey.
  QCOMPARE(image.pixel(h->sectionPosition(14) + 3, row.top() + 1),
           TFrameJournal::kBackground.rgb());

  // The start (row 4) opens and closes with Left and Right, and with a click on its mark.
  const TJournalModel& m = f.Model();
  // Starts from the start's value line.
  f.Tree()->setCurrentIndex(m.ChildIndex(4, 0));
  QTest::keyClick(f.Tree(), Qt::Key_Left);  // from the value line to its row
  QCOMPARE(f.Tree()->currentIndex(), m.RowIndex(4));
  QTest::keyClick(f.Tree(), Qt::Key_Left);
  QVERIFY(!m.IsExpanded(4));
  // Five lines with the start closed, six with its value line open.
  QCOMPARE(m.LineCount(), 5);
  QTest::keyClick(f.Tree(), Qt::Key_Right);
  QVERIFY(m.IsExpanded(4));
  QCOMPARE(m.LineCount(), 6);
  f.Tree()->setCurrentIndex(m.ChildIndex(4, 0));
  QTest::keyClick(f.Tree(), Qt::Key_Minus);  // closes the row of the value line
  QVERIFY(!m.IsExpanded(4));
  QCOMPARE(f.Tree()->currentIndex(), m.RowIndex(4));
  // Plus opens the row again before the mouse test.
  QTest::keyClick(f.Tree(), Qt::Key_Plus);
  const QRect start = f.Tree()->visualRect(m.RowIndex(4));
  // A click half an indentation into column 0, at the row's middle, hits its expand mark and
  // closes it.
  QTest::mouseClick(
      f.Tree()->viewport(), Qt::LeftButton, {},
      QPoint(h->sectionViewportPosition(0) + f.Tree()->indentation() / 2, start.center().y()));
  QVERIFY(!m.IsExpanded(4));
  // ExpandAllRows opens it again and leaves the focused row at 4.
  f.Tree()->ExpandAllRows();
  QVERIFY(m.IsExpanded(4));
  QCOMPARE(f.FocusedRow(), 4);
}

void ShellTest::TimeHeaderClickReversesAndKeepsTheEvent() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  FillSession(w->Engine().ctx);
  w->show();
  TFrameJournal& f = *w->FrameJournal();
  f.Refill();
  // A fresh refill focuses the first row.
  QCOMPARE(f.FocusedRow(), 0);
  f.Tree()->setCurrentIndex(f.Model().RowIndex(2));  // the stop
  QHeaderView* h = f.Tree()->header();
  // Clicks 5 px inside a section, at the header's mid height.
  auto click = [&](int section) {
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
  };
  click(3);  // other headers do nothing
  QCOMPARE(f.Order(), TJournalOrder::kNewestFirst);
  click(0);
  QCOMPARE(f.Order(), TJournalOrder::kOldestFirst);
  // Oldest first, row 0 is the start, and the focus moves with the stop instead of staying at its
  // index.
  QCOMPARE(Name(f, 0), QStringLiteral("Пуск двигателя"));
  QCOMPARE(Name(f, f.FocusedRow()), QStringLiteral("Останов: защита от перегруза"));
  click(0);
  QCOMPARE(f.Order(), TJournalOrder::kNewestFirst);
  QCOMPARE(Name(f, f.FocusedRow()), QStringLiteral("Останов: защита от перегруза"));
  // With five rows the stop is the middle row, index 2, in either order, so its name is what
  // proves that the focus followed it.
  QCOMPARE(f.FocusedRow(), 2);

  // A width the user set survives header clicks, refills and other modes.
  h->resizeSection(3, 237);
  click(0);
  click(3);
  f.Refill();
  f.SetMode(TJournalMode::kStops);
  f.SetMode(TJournalMode::kAll);
  // Section 3 keeps the width set by hand through two header clicks, a refill and two mode
  // changes.
  QCOMPARE(h->sectionSize(3), 237);
}

void ShellTest::JournalColumnsFitTheirCaptions_data() {
  // Each row gives the protocol, whether the session counts as ".Z5K", and a header point size, 0
  // for the default font.
  QTest::addColumn<int>("protocol");
  QTest::addColumn<bool>("z5k");
  QTest::addColumn<int>("pointSize");
  QTest::newRow("protocol 0") << 0 << false << 0;
  QTest::newRow("protocol 1") << 1 << false << 0;
  QTest::newRow("measurement journal") << 1 << true << 0;
  QTest::newRow("protocol 2, large font") << 2 << false << 24;
}

// Every caption is shown whole; columns whose caption fits keep the layout's width.
void ShellTest::JournalColumnsFitTheirCaptions() {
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
  // Only the large-font row enlarges the header font, and it does so before the refill sizes the
  // columns.
  if (pointSize > 0) {
    QFont font = h->font();
    font.setPointSize(pointSize);
    h->setFont(font);
  }
  f.Refill();
  // The layout the context selects, with each column's caption and default width.
  const auto columns = TJournalRows::ColumnsOf(TJournalRows::LayoutOf(ctx));
  QCOMPARE(f.Model().columnCount(), static_cast<int>(columns.size()));
  // The style's header margin counts on both sides of the caption.
  const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
  int kept = 0;
  for (int i = 0; i < f.Model().columnCount(); ++i) {
    const QString caption = f.Model().headerData(i, Qt::Horizontal).toString();
    const int needed = h->fontMetrics().horizontalAdvance(caption) + 2 * margin;
    const int width = columns[static_cast<size_t>(i)].width;
    // Each section is at least as wide as the layout's width and as its caption needs. A caption
    // needing 95 px in an 80 px column makes the section at least 95 px; one needing 60 px leaves
    // it at 80 px.
    QVERIFY2(h->sectionSize(i) >= std::max(width, needed), qPrintable(caption));
    // A caption that fits must leave the width exactly as the layout has it.
    if (needed < width) {
      QCOMPARE(h->sectionSize(i), width);
      ++kept;
    }
  }
  // The default font keeps at least the time column as the layout has it.
  if (pointSize == 0) QVERIFY(kept >= 1);
}

void ShellTest::QtDialogsSpeakRussian() {
  // Installs the Qt translations, passing an empty path. The translator is removed and deleted
  // afterwards, so later tests in the same application see untranslated dialogs.
  QTranslator* translator = InstallQtTranslations(QString());
  QVERIFY(translator);
  QMessageBox box(QMessageBox::Question, QStringLiteral("Kalmet"), QStringLiteral("?"),
                  QMessageBox::Yes | QMessageBox::Cancel);
  QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
  QCoreApplication::removeTranslator(translator);
  delete translator;
}

// Every text a journal line of the model shows after the time: name or values, and the
// value lines below it.
QString ShownTexts(const TJournalModel& m, int row) {
  // Column 0, the time, is left out; each value line adds its column 1 text as one more line.
  QStringList texts;
  for (int c = 1; c < m.columnCount(); ++c) texts << m.data(m.RowIndex(row, c)).toString();
  for (int v = 0; v < m.ChildCount(row); ++v) texts << m.data(m.ChildIndex(row, v, 1)).toString();
  return texts.join('\n');
}

// Typing into the search field of a sample's journal: the rows shown are those whose texts
// contain the typed text, case ignored (checked against Qt's own folding); F3 / Shift+F3
// step round the matches; Escape shows every row again.
void ShellTest::JournalSearchFiltersStepsAndClears() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  // A bundled sample, so the search runs over real journal text.
  w->OpenSession(QStringLiteral(KALMET_SOURCE_DIR "/samples/ksu-v1-pump.xml"));
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  // The open shows the archive graphs; the search is on the journal page.
  w->PageControl()->setCurrentIndex(kPageJournal);
  w->resize(1000, 600);
  w->show();
  w->activateWindow();
  // Key events reach the focused widget only once the window is active.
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
    // Ctrl+F from the tree moves the focus into the search field.
    QTest::keyClick(f.Tree(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(f.SearchField()->hasFocus());
    // QTest types Latin-1 only: Cyrillic letters go as key events carrying their text.
    for (QChar ch : c.typed) {
      // With Qt::Key_unknown and the letter as text, the field inserts the text.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(f.SearchField(), &press);
    }
    QCOMPARE(f.SearchField()->text(), c.typed);
    // The count the search must find, by Qt's case folding over the unfiltered rows.
    int expected = 0;
    for (int row = 0; row < total; ++row) {
      expected += ShownTexts(m, row).contains(c.typed, Qt::CaseInsensitive);
    }
    // QTRY_COMPARE retries until the label matches or its timeout passes, so a filter applied
    // after the typing is waited for. The label reads "1 из N" for N matches and "Не найдено" for
    // none.
    QTRY_COMPARE(f.FoundLabel()->text(), expected == 0 ? QStringLiteral("Не найдено")
                                                       : QStringLiteral("1 из %1").arg(expected));
    QCOMPARE(expected > 0, c.some);
    // Each case must hide some rows, or the filter would not be exercised.
    QVERIFY(expected < total);
    // Only matching rows remain, and each one of them contains the typed text.
    QCOMPARE(m.RowCount(), expected);
    for (int row = 0; row < m.RowCount(); ++row) {
      QVERIFY2(ShownTexts(m, row).contains(c.typed, Qt::CaseInsensitive),
               qPrintable(ShownTexts(m, row)));
    }
    if (expected > 1) {
      // The label says which match is current while F3 steps.
      QCOMPARE(f.FocusedRow(), 0);
      // With three matches: F3 goes from match 1 to 2, Shift+F3 twice goes back to 1 and round to
      // 3 ("3 из 3"), and F3 then wraps to 1.
      QTest::keyClick(f.SearchField(), Qt::Key_F3);
      QCOMPARE(f.FocusedRow(), 1);
      QCOMPARE(f.FoundLabel()->text(), QStringLiteral("2 из %1").arg(expected));
      QTest::keyClick(f.SearchField(), Qt::Key_F3, Qt::ShiftModifier);
      QTest::keyClick(f.SearchField(), Qt::Key_F3, Qt::ShiftModifier);
      QCOMPARE(f.FocusedRow(), expected - 1);  // round the top to the last match
      QCOMPARE(f.FoundLabel()->text(), QStringLiteral("%1 из %1").arg(expected));
      // F3 pressed in the tree steps the same way as in the field.
      QTest::keyClick(f.Tree(), Qt::Key_F3);
      QCOMPARE(f.FocusedRow(), 0);
      QCOMPARE(f.FoundLabel()->text(), QStringLiteral("1 из %1").arg(expected));
    }
    // Escape empties the field and the label and restores every row.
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
  // The label counts over the rows of the new mode, with the focused row as the current match.
  QCOMPARE(f.FoundLabel()->text(),
           QStringLiteral("%1 из %2").arg(f.FocusedRow() + 1).arg(m.RowCount()));
  QVERIFY(ShownTexts(m, m.RowCount() - 1).contains(QStringLiteral("пуск"), Qt::CaseInsensitive));
}

void ShellTest::TraceToggledByShiftCtrlSpace() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  SessionContext& ctx = w->Engine().ctx;
  for (int minute : {1, 2}) {
    auto e = std::make_unique<TEventData>();
    e->DateTime = T(minute);
    // The newest line's text is longer than its column: it runs on over the third.
    e->Name = minute == 1 ? "Нажата клавиша" : ctx.Events.Text("Запрос " + std::string(80, 'W'));
    e->ExData.Add(TExData("Клавиша", "F1", {}, "", 1));
    std::string key = DateTimeKey(e->DateTime);
    // Trace records go to slTrasser, keyed by time, each with one value "Клавиша" = "F1".
    ctx.slTrasser.Add(std::move(key), std::move(e));
  }
  w->FrameTrace()->Fill();
  QVERIFY(!w->FrameTrace()->Filled());  // filled when first shown
  // RowCount already reports both records, although the tree is not filled yet.
  QCOMPARE(w->FrameTrace()->RowCount(), 2);
  w->resize(1000, 600);
  w->show();
  w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  QTabWidget* pages = w->PageControl();
  // Ctrl+Space alone leaves the trace page hidden.
  QTest::keyClick(w.get(), Qt::Key_Space, Qt::ControlModifier);
  QVERIFY(!pages->isTabVisible(kPageTrace));
  // Shift+Ctrl+Space shows the page, makes it current and fills it.
  QTest::keyClick(w.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(pages->isTabVisible(kPageTrace));
  QCOMPARE(pages->currentIndex(), int(kPageTrace));
  const auto& m = w->FrameTrace()->Model();
  QVERIFY(w->FrameTrace()->Filled());
  QCOMPARE(m.RowCount(), 2);
  QVERIFY(m.data(m.RowIndex(0, 1)).toString().startsWith(QStringLiteral("Запрос")));  // newest
  // Row 1, the older record, is open with its value line, and the value sits in column 2.
  QVERIFY(m.IsExpanded(1));
  QCOMPARE(m.data(m.ChildIndex(1, 0, 2)).toString(), QStringLiteral("F1"));
  QTreeView* tree = w->FrameTrace()->Tree();
  tree->clearSelection();
  tree->setCurrentIndex({});
  QCoreApplication::processEvents();
  const QImage image = tree->viewport()->grab().toImage();
  const QRect line = tree->visualRect(m.RowIndex(0));
  const QHeaderView* h = tree->header();
  // The background is sampled 3 px inside the right edge of column 2 on the newest line. Any other
  // colour in the first 100 px of that column counts as text.
  const QRgb background =
      image.pixel(h->sectionViewportPosition(2) + h->sectionSize(2) - 3, line.center().y());
  int text = 0;
  for (int x = h->sectionViewportPosition(2) + 2; x < h->sectionViewportPosition(2) + 100; ++x) {
    for (int y = line.top() + 1; y < line.bottom(); ++y) text += image.pixel(x, y) != background;
  }
  QVERIFY(text > 0);
  // The same keys hide the page again.
  QTest::keyClick(w.get(), Qt::Key_Space, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(!pages->isTabVisible(kPageTrace));
}

void ShellTest::SessionKindsDecidePagesTitleAndLayout() {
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
  // The placeholder setup tab gives way to the session's own pages.
  QVERIFY(!w->Setups()->isTabVisible(0));
  QVERIFY(VisibleTabs(w->Setups()) >= 1);
  QVERIFY(pages->isEnabled());
  // A complete file leaves the status panel empty.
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
  // Four slices give four rows; column 27 is the last of the 28.
  QCOMPARE(w->FrameJournal()->Model().columnCount(), 28);
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 4);
  QCOMPARE(w->FrameJournal()->Model().headerData(27, Qt::Horizontal).toString(),
           QStringLiteral(" Виб.Z,g"));
  // The period label names the full journal.
  QCOMPARE(w->PeriodLabel()->text(), QStringLiteral("Полный журнал"));

  // A version-1 ".xml" after it: archive graphs again, no measurement journal left.
  w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
  QVERIFY(!ctx.bZ5K);
  QVERIFY(pages->isTabVisible(kPageGraphArchive));
  QVERIFY(!pages->isTabVisible(kPageCommonChart));
  QVERIFY(w->PeriodButtonsShown());
  // An xml with a single value has no journal rows, and the columns return to 16.
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  QCOMPARE(w->FrameJournal()->Model().columnCount(), 16);
  // The user's widths stay while the layout does and go when it changes.
  QHeaderView* header = w->FrameJournal()->Tree()->header();
  // Reopening a file with the same layout keeps a width the user set.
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
  // Protocol 2's caption " Ia,А" differs from protocol 1's " Ia, А". The layout changed, so the
  // width of 333 set above is dropped.
  QCOMPARE(w->FrameJournal()->Model().headerData(4, Qt::Horizontal).toString(),
           QStringLiteral(" Ia,А"));
  QVERIFY(header->sectionSize(4) != 333);
}

// The damaged inputs of the window and the command line; each names its file, bytes
// (none: a path that is not a file) and the cause the user must read.
void ShellTest::FailedLoadsLeaveTheViewsCleared_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("cause");
  const QString notSession = QStringLiteral("Это не файл сеанса: ");
  // 4000 bytes from a fixed seed. Each step multiplies and adds, and the byte kept is bits 16 to
  // 23 of the state, so every run gets the same noise.
  std::string random(4000, '\0');
  uint32_t seed = 12345;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  const QByteArray noise = QByteArray::fromStdString(random);
  // A container header with no section behind it.
  const std::string header = Z5KHeader();
  // Names starting "absent" or "folder" tell the test to leave no file or to make a directory, so
  // their bytes are unused.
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
  // The cause stops before the position number.
  QTest::newRow("broken xml") << "b.xml" << QByteArray("<SessionReadedData><Value")
                              << notSession +
                                     "не прочитано ни одной переменной (ошибка XML в "
                                     "позиции ";
  QTest::newRow("empty xml") << "e.xml" << QByteArray()
                             << notSession + "ошибка XML в позиции 0: нет корневого элемента";
  QTest::newRow("text file") << "t.xml" << QByteArray("Journal of the pump\r\n")
                             << notSession + "ошибка XML в позиции 20: нет корневого элемента";
  QTest::newRow("unreadable file") << "locked.Z4K" << QByteArray("x") << "Нет доступа к файлу";
  // For random XML only the common prefix is required; the cause after it is not fixed.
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
  // An empty cause accepts any text after the fixed prefix.
  QTest::newRow("random Z5K") << "n.Z5K" << noise << "";
  // 200 KB of random bytes read as a few records before one runs past the end: no
  // session, also as the data section of a well-formed container.
  std::string big(200 * 1024, '\0');
  // seed carries on from the 4000-byte loop, so these bytes differ from noise.
  for (char& c : big) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  QTest::newRow("random 200 KB Z4K")
      << "big.Z4K" << QByteArray::fromStdString(big) << notSession + "в нём нет версии контроллера";
  // The same bytes as the data section of a container, followed by three slices.
  QTest::newRow("random 200 KB Z5K data section")
      << "big.Z5K" << QByteArray::fromStdString(Z5KContainer(big, Slices(3)))
      << notSession + "в нём нет версии контроллера";
  // A directory whose name has the ".xml" extension is still reported as a folder.
  QTest::newRow("folder named as xml")
      << "folder.xml" << QByteArray() << "Это папка, а не файл сеанса";
}

// A good session with alarms first, so that anything left of it would show; then the
// damaged input: one box naming the file and the cause, the window as before any session
// and enabled, the file untouched.
void ShellTest::FailedLoadsLeaveTheViewsCleared() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, cause);
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  // A real sample with alarms and setup pages, so anything left after the failure would be
  // visible.
  w->OpenSession(QStringLiteral(KALMET_SOURCE_DIR "/samples/ksu-v1-pump.Z5K"));
  QVERIFY(w->FrameJournal()->Model().RowCount() > 0);
  QVERIFY(VisibleTabs(w->Setups()) >= 1 && !w->Setups()->isTabVisible(0));
  QVERIFY(w->PageControl()->isTabVisible(kPageAlarms));
  QVERIFY(w->windowTitle() != QStringLiteral("Kalmet"));
  QVERIFY(boxes.texts.isEmpty());

  // Inputs go into the folder's "sessions" directory.
  QString file = folder.QPath() + "/sessions/" + name;
  // Names starting "folder" make a directory at the path and "absent" leave nothing there; any
  // other name writes the bytes, and Write returns the path used.
  if (name.startsWith(QStringLiteral("folder"))) {
    QDir().mkpath(file);
  } else if (!name.startsWith(QStringLiteral("absent"))) {
    file = folder.Write(name.toStdString(), bytes.toStdString());
  }
  if (name.startsWith(QStringLiteral("locked"))) {
    // The superuser reads any file.
    if (::geteuid() == 0) QSKIP("run as the superuser: every file is readable");
    // An empty permission set, so the file cannot be read.
    QFile::setPermissions(file, {});
  }
  // Taken before the open, so the file's existence and timestamp can be compared afterwards.
  const QFileInfo before(file);
  QStringList log;
  // Collects each log line written during the open. The observer is reset to null afterwards, so
  // the lambda holding the local list is not called later.
  SetLogObserver(
      [&log](std::string_view line) { log << QString::fromUtf8(line.data(), line.size()); });
  w->OpenSession(file);
  SetLogObserver(nullptr);

  QCOMPARE(boxes.texts.size(), 1);
  // Every collected caption is "Kalmet".
  QCOMPARE(boxes.captions.join(','), QStringLiteral("Kalmet"));
  const QString prefix = "Не удалось открыть файл сеанса \"" + file + "\". ";
  // The message is the fixed prefix with the quoted path, followed by the cause.
  QVERIFY2(boxes.texts[0].startsWith(prefix + cause), qPrintable(boxes.texts[0]));
  // A single line ending with a full stop.
  QVERIFY2(boxes.texts[0].endsWith('.') && !boxes.texts[0].contains('\n'),
           qPrintable(boxes.texts[0]));
  // Nothing of either file is shown: title, journal, trace, alarms, setups, pages.
  const SessionContext& ctx = w->Engine().ctx;
  QCOMPARE(w->windowTitle(), QStringLiteral("Kalmet"));
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  QCOMPARE(w->FrameTrace()->RowCount(), 0);
  QVERIFY(!w->PageControl()->isTabVisible(kPageAlarms));
  QCOMPARE(w->Alarms()->RecordList()->rowCount(), 0);
  // The value column of every slot from 1 on must be empty.
  for (int slot = 1; slot < TSetupPages::kSlots; ++slot) {
    const auto& m = w->Setups()->GridModel(slot);
    for (int r = 0; r < m.rowCount(); ++r) QVERIFY(m.data(m.index(r, 1)).toString().isEmpty());
  }
  QCOMPARE(ctx.slInputData.Count(), 0);
  QCOMPARE(ctx.slJournal.Count(), 0);
  // Version -1 is the state before any session, and with it the archive graph page is back.
  QCOMPARE(ctx.iVersionMajor, -1);
  QVERIFY(w->PageControl()->isTabVisible(kPageGraphArchive));
  QVERIFY(!w->PageControl()->isTabVisible(kPageCommonChart));
  QCOMPARE(w->PeriodLabel()->text(), QString());
  QVERIFY(w->PageControl()->isEnabled());
  QVERIFY(w->Action("acOpen")->isEnabled());
  QVERIFY(!w->Loading());
  // No wait cursor is left behind.
  QCOMPARE(QApplication::overrideCursor(), nullptr);
  QCOMPARE(w->StatusPanel()->text(), QString());
  // No notice window remains.
  QCOMPARE(w->Notice(), nullptr);
  // The log has the same text.
  QVERIFY2(log.join('\n').contains(boxes.texts[0]), qPrintable(log.join('\n')));
  // No input is written to.
  const QFileInfo after(file);
  QCOMPARE(after.exists(), before.exists());
  // Content and timestamp are compared only for a readable regular file. A folder, an absent path
  // or the locked file is checked for existence alone.
  if (before.isFile() && before.isReadable()) {
    QCOMPARE(after.lastModified(), before.lastModified());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
  }
}

void ShellTest::CutFilesShowWhatTheyHoldAndSaySo_data() {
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
  // Two warnings, in this order: the data section first, then the measurement section.
  QTest::newRow("Z5K data section")
      << "d.Z5K" << QByteArray::fromStdString(cutStream)
      << QStringList{"Файл \"%1\" обрезан: прочитано записей: 2, остальное не загружено.",
                     "Журнал измерений файла \"%1\" обрезан: прочитано срезов: 0, остальное не "
                     "загружено."}
      << 0;
  // Two values, cut 40 bytes short, so only one is read.
  const std::string xml = XmlSession("2.13.4", kOneValue + kOneValue);
  QTest::newRow("xml") << "x.xml" << QByteArray::fromStdString(xml.substr(0, xml.size() - 40))
                       << QStringList{"Файл \"%1\" обрезан: прочитано записей: 1, остальное не "
                                      "загружено."}
                       << 0;
}

// A file cut short: what it holds is shown, the status panel and a non-modal notice say
// it is cut and how much was read; no error box; the file untouched.
void ShellTest::CutFilesShowWhatTheyHoldAndSaySo() {
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, warnings);
  QFETCH(int, rows);
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  // Shown, so the notice can be visible.
  w->show();
  const QString file = folder.Write(name.toStdString(), bytes.toStdString());
  const QDateTime modified = QFileInfo(file).lastModified();
  w->OpenSession(file);
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  // Each expected warning gets the full path in place of %1.
  for (QString& line : warnings) line = line.arg(file);
  // The panel joins the warnings with a space; the notice joins them with a line break.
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
  // The open never writes to the cut file: timestamp and bytes match.
  QCOMPARE(QFileInfo(file).lastModified(), modified);
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), bytes);
}

void ShellTest::AlarmPageListsAlarmsAndContexts() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  using marnel::AlarmGroup;
  using marnel::AlarmParameter;
  // The older alarm has one parameter and a group of two.
  const marnel::Alarm older{
      "Перегруз",
      "12.03.2024 10:15:00",
      {AlarmParameter{"Ia", "52,1 А"}, AlarmGroup{"Напряжения", {{"Uab", "380"}, {"Ubc", "381"}}}}};
  const marnel::Alarm newer{
      "Недогруз",
      "13.03.2024 08:00:05",
      {AlarmParameter{"Загр", "12"}, AlarmParameter{"Cos", "0.85"}, AlarmParameter{"Ia", "-12.5 А"},
       AlarmParameter{"Дата", "15.06.2019"}}};
  // Parsing with the context's host shows the alarm page.
  QVERIFY(AlarmLog().ParsingAlarmLog(AlarmImage({older, newer}), &w->Engine().ctx.Host));
  QVERIFY(w->PageControl()->isTabVisible(kPageAlarms));
  QTableWidget* records = w->Alarms()->RecordList();
  QTableWidget* params = w->Alarms()->ParamList();
  QCOMPARE(records->rowCount(), 2);
  // The alarm with the later date is listed first.
  QCOMPARE(records->item(0, 0)->text(), QStringLiteral("Недогруз"));
  QCOMPARE(records->item(1, 1)->text(), QStringLiteral("12.03.2024 10:15:00"));
  QCOMPARE(records->horizontalHeaderItem(0)->text(), QStringLiteral("Авария"));
  // The first alarm is selected and its context shown.
  QCOMPARE(records->currentRow(), 0);
  QCOMPARE(params->rowCount(), 4);
  QCOMPARE(params->item(0, 0)->text(), QStringLiteral("Загр"));
  // Decimals with the program's comma; a date keeps its points.
  QCOMPARE(params->item(1, 1)->text(), QStringLiteral("0,85"));
  QCOMPARE(params->item(2, 1)->text(), QStringLiteral("-12,5 А"));
  QCOMPARE(params->item(3, 1)->text(), QStringLiteral("15.06.2019"));
  QStringList groups;
  for (const QGroupBox* g : w->Alarms()->findChildren<QGroupBox*>()) groups << g->title();
  groups.sort();
  QCOMPARE(groups, (QStringList{QStringLiteral(" Расшифровка контекста аварии "),
                                QStringLiteral(" Список аварий ")}));
  // Selecting the older alarm gives four rows: its parameter, the group heading with an empty
  // value, then the group's two members, with Ubc's 381 last.
  records->selectRow(1);
  QCOMPARE(params->rowCount(), 4);
  QCOMPARE(params->item(1, 0)->text(), QStringLiteral("Напряжения"));
  QCOMPARE(params->item(1, 1)->text(), QString());
  QCOMPARE(params->item(3, 1)->text(), QStringLiteral("381"));
  // The page's actions: open only.
  w->PageControl()->setCurrentIndex(kPageAlarms);
  QVERIFY(w->Action("acOpen")->isEnabled());
  // Nothing on this page is printed or exported.
  QVERIFY(!w->Action("acPrint")->isEnabled());
  QVERIFY(!w->Action("acExcel")->isEnabled());
  // A second journal replaces the first.
  QVERIFY(AlarmLog().ParsingAlarmLog(AlarmImage({older})));
  QCOMPARE(records->rowCount(), 1);
  QCOMPARE(params->rowCount(), 4);
  QCOMPARE(params->item(0, 0)->text(), QStringLiteral("Ia"));
  QVERIFY(boxes.texts.isEmpty());
}

void ShellTest::SettingsRoundTrip() {
  ProgramFolder folder;
  const QString ini = folder.QPath() + "/Kalmet.ini";
  // The settings file is Kalmet.ini in the program folder.
  QCOMPARE(SettingsFile(folder.QPath()), ini);
  {
    // The scope ends this QSettings, so the value is written before the window reads the file.
    QSettings s(ini, QSettings::IniFormat);
    s.setValue("MainForm/Width", 900);
  }
  Boxes boxes;
  QRect before;
  {
    auto w = MakeWindow(boxes);
    // The geometry taken before Start gives the default height to compare with.
    before = w->geometry();
    QVERIFY(w->Start(folder.QPath()));
    // Only the width is in the file.
    QCOMPARE(w->width(), 900);
    QCOMPARE(w->height(), before.height());
    // A file with no work folder in it means ".".
    QCOMPARE(w->WorkDir(), QStringLiteral("."));
    w->resize(1010, 650);
    w->move(40, 30);
    // Opening a session sets the work folder to the file's folder and adds the file to the recent
    // files.
    w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
    // Closing writes the settings that LoadSettings reads below.
    w->close();
  }
  const TSettings s = LoadSettings(ini);
  QCOMPARE(s.Width.value_or(0), 1010);
  QCOMPARE(s.Height.value_or(0), 650);
  QCOMPARE(s.WorkDir.value_or(""), folder.QPath() + "/sessions");
  QCOMPARE(s.RecentFiles, QStringList{folder.QPath() + "/sessions/v1.xml"});
  // The debug key is not written when it was not there before.
  QVERIFY(!QSettings(ini, QSettings::IniFormat).contains("MainForm/Debug"));
  {
    auto w = StartWindow(folder, boxes);
    QVERIFY(w);
    // The second start reads the size, the work folder and the one recent file back.
    QCOMPARE(w->size(), QSize(1010, 650));
    QCOMPARE(w->WorkDir(), folder.QPath() + "/sessions");
    QCOMPARE(w->RecentMenu()->actions().size(), 1);
  }
  // An entry already in the list moves to the front, and the others keep their order.
  QCOMPARE(AddRecentFile({"a", "b", "c"}, "b"), (QStringList{"b", "a", "c"}));
  QStringList many;
  // Ten additions leave only kMaxRecentFiles entries, newest first.
  for (int i = 0; i < 10; ++i) many = AddRecentFile(many, QString::number(i));
  QCOMPARE(many.size(), kMaxRecentFiles);
  QCOMPARE(many.front(), QStringLiteral("9"));
}

void ShellTest::DebugKeyShowsTheDiagnosticPages_data() {
  QTest::addColumn<QString>("debug");
  QTest::addColumn<bool>("shown");
  // Only the value "1" shows the diagnostic pages; "2" is read into iDebug but shows none.
  QTest::newRow("absent") << "" << false;
  QTest::newRow("1") << "1" << true;
  QTest::newRow("2") << "2" << false;
}

void ShellTest::DebugKeyShowsTheDiagnosticPages() {
  QFETCH(QString, debug);
  QFETCH(bool, shown);
  ProgramFolder folder;
  // For the "absent" row no key is written at all.
  if (!debug.isEmpty()) {
    QSettings(folder.QPath() + "/Kalmet.ini", QSettings::IniFormat)
        .setValue("MainForm/Debug", debug);
  }
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  QCOMPARE(w->PageControl()->isTabVisible(kPageUnpacked), shown);
  QCOMPARE(w->PageControl()->isTabVisible(kPageWrap), shown);
  QCOMPARE(w->Engine().ctx.iDebug, debug.isEmpty() ? 0 : debug.toInt());
}

void ShellTest::DropAndRecentFilesOpenSessions() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  const QString session = folder.Write("drop.Z5K", Z5KContainer(Stream(3, 5, 2), Slices(2)));
  // Sends an enter event and stops unless it is accepted, then sends the drop and processes events
  // so a deferred open completes.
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
  // A ".txt" path is refused at the enter event.
  QVERIFY(!drop(folder.QPath() + "/notes.txt"));
  QVERIFY(drop(session));
  // Two slices give two rows.
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 2);
  QCOMPARE(w->RecentMenu()->actions().size(), 1);
  w->OpenSession(folder.Write("v1.xml", XmlSession("2.13.4")));
  QCOMPARE(w->FrameJournal()->Model().RowCount(), 0);
  QCOMPARE(w->RecentMenu()->actions().size(), 2);
  // The list is newest first: v1.xml, then drop.Z5K.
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

void ShellTest::PlacementStaysPutOverRestarts() {
  ProgramFolder folder;
  const QString ini = folder.QPath() + "/Kalmet.ini";
  Boxes boxes;
  // Start, show and close three times: the second and third start where the first ended.
  QList<QRect> frames, clients;
  // Only the first run places the window; each later run must start where the previous one closed.
  for (int run = 0; run < 3; ++run) {
    auto w = StartWindow(folder, boxes);
    QVERIFY(w);
    if (run == 0) {
      w->resize(820, 610);
      w->move(130, 95);
    }
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // frameGeometry includes the window frame; geometry covers only the client area.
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
  // Besides the four keys, the saved settings hold Qt's own geometry record.
  QVERIFY(!saved.Geometry.isEmpty());
  QCOMPARE(QPoint(saved.Left.value_or(-1), saved.Top.value_or(-1)), frames[0].topLeft());
  QCOMPARE(QSize(saved.Width.value_or(-1), saved.Height.value_or(-1)), clients[0].size());
  // With the record removed, the next start has only the four keys to go on.
  QSettings(ini, QSettings::IniFormat).remove("MainForm/Geometry");
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(w.get()));
  QCOMPARE(w->frameGeometry(), frames[0]);
  QVERIFY(boxes.texts.isEmpty());
}

void ShellTest::AboutAndHelp() {
  ProgramFolder folder;
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  // The about box: the build's version and where the settings are kept.
  w->Action("acAbout")->trigger();
  QCOMPARE(boxes.captions, QStringList{QStringLiteral("О программе")});
  // KALMET_VERSION is spliced into the expected text at compile time.
  QVERIFY(boxes.texts[0].startsWith(QStringLiteral("Kalmet. Версия " KALMET_VERSION)));
  QVERIFY(boxes.texts[0].contains(w->SettingsPath()));
  // The help page ships in the program folder; a folder without it says so on F1.
  QVERIFY(QFileInfo(QStringLiteral(KALMET_PROGRAM_DIR "/Help/kalmet.html")).isFile());
  QCOMPARE(w->HelpFile(), folder.QPath() + "/Help/kalmet.html");
  w->Action("acHelp")->trigger();
  // The second box names the help file's path.
  QCOMPARE(boxes.texts.size(), 2);
  QVERIFY(boxes.texts[1].contains(w->HelpFile()));
}

// F1 shows the help page in the program's own window: contents, back and forward, search;
// the page covers the graph keys, zoom and pan, the crosshair, search, output and the
// command line.
void ShellTest::HelpWindowNeedsNoBrowser() {
  ProgramFolder folder;
  fs::create_directories(folder.Path() / "Help");
  // The page is copied, so this folder has it, unlike the one in the previous test.
  fs::copy_file(KALMET_PROGRAM_DIR "/Help/kalmet.html", folder.Path() / "Help/kalmet.html");
  Boxes boxes;
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->show();
  w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  // The help window is created on first use.
  QCOMPARE(w->HelpWindow(), nullptr);
  QTest::keyClick(w.get(), Qt::Key_F1);
  THelpWindow* help = w->HelpWindow();
  QVERIFY(help);
  QVERIFY(help->isVisible());
  QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('\n')));
  QCOMPARE(help->BrowserLink()->text().contains(QStringLiteral("Открыть в браузере")), true);

  const QString text = help->Browser()->toPlainText();
  // Each of these texts must appear in the page as shown.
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
  // Emitting itemActivated by hand does what activating the item would.
  emit contents->itemActivated(cli, 0);
  // Following the entry sets the source fragment to "cli".
  QCOMPARE(help->Browser()->source().fragment(), QStringLiteral("cli"));
  QVERIFY(help->BackAction()->isEnabled());
  help->BackAction()->trigger();
  // Back returns to the page without a fragment and enables Forward.
  QCOMPARE(help->Browser()->source().fragment(), QString());
  QVERIFY(help->ForwardAction()->isEnabled());

  // Ctrl+F, typing, F3 round the page; a text that is nowhere says so.
  help->activateWindow();
  // Keys reach the help window only once it is active.
  QTRY_COMPARE(QApplication::activeWindow(), help);
  QTest::keyClick(help->Browser(), Qt::Key_F, Qt::ControlModifier);
  QVERIFY(help->SearchField()->hasFocus());
  QTest::keyClicks(help->SearchField(), QStringLiteral("xlsx"));
  // Typing selects the first match in the browser.
  QCOMPARE(help->Browser()->textCursor().selectedText(), QStringLiteral("xlsx"));
  const int first = help->Browser()->textCursor().selectionStart();
  QTest::keyClick(help->SearchField(), Qt::Key_F3);
  const int second = help->Browser()->textCursor().selectionStart();
  // F3 moves to the next match, and Shift+F3 moves back to the first.
  QVERIFY(second != first);
  QTest::keyClick(help->SearchField(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(help->Browser()->textCursor().selectionStart(), first);
  // A text that is nowhere leaves the place read.
  const int scrolled = help->Browser()->verticalScrollBar()->value();
  // The matches must have scrolled the page.
  QVERIFY(scrolled > 0);
  help->SearchField()->setText(QStringLiteral("йцукен"));
  // FindText returns false, and the scroll position stays where it was.
  QVERIFY(!help->FindText());
  QCOMPARE(help->Browser()->verticalScrollBar()->value(), scrolled);
  QCOMPARE(help->findChild<QLabel*>(QStringLiteral("HelpFound"))->text(),
           QStringLiteral("Не найдено"));

  // F1 again brings the same window back.
  help->close();
  // Closing only hides the window: F1 again gives the same object.
  w->Action("acHelp")->trigger();
  QCOMPARE(w->HelpWindow(), help);
  QVERIFY(help->isVisible());
}

void ShellTest::CommandLineFileOpensAtTheFirstShow() {
  ProgramFolder folder;
  Boxes boxes;
  {
    // A file that does not exist is ignored silently.
    auto w = StartWindow(folder, boxes);
    QVERIFY(w);
    // The file is opened at the first show, not when it is set.
    w->SetCommandLineFile(folder.QPath() + "/absent.Z5K");
    w->show();
    // A short wait lets the deferred open run.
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
    // The box appears after the show, so QTRY polls for it.
    QTRY_COMPARE(boxes.texts.size(), 1);
    // The exact text: prefix, quoted path and cause, with nothing more.
    QCOMPARE(boxes.texts[0],
             "Не удалось открыть файл сеанса \"" + dir + "\". Это папка, а не файл сеанса.");
    // boxes is shared by all three windows.
    boxes.texts.clear();
  }
  auto w = StartWindow(folder, boxes);
  QVERIFY(w);
  w->SetCommandLineFile(folder.Write("cmd.Z5K", Z5KContainer(Stream(3, 5, 2), Slices(5))));
  w->show();
  // Five slices give five rows, once the deferred open has run.
  QTRY_COMPARE(w->FrameJournal()->Model().RowCount(), 5);
  QVERIFY(w->windowTitle().contains(QStringLiteral("Скв. 77")));
  QVERIFY(w->windowTitle().endsWith(QStringLiteral(" — cmd.Z5K")));
  QVERIFY(boxes.texts.isEmpty());
}

void ShellTest::SamplesShowWhatTheGeneratorWrote_data() {
  QTest::addColumn<QString>("file");
  const QDir samples(QStringLiteral(KALMET_SOURCE_DIR "/samples"));
  // One row per bundled .xml, .Z4K or .Z5K file. Each needs a ".facts.json" beside it with the
  // values to expect.
  for (const QString& name : samples.entryList({"*.xml", "*.Z4K", "*.Z5K"}, QDir::Files)) {
    QTest::newRow(qPrintable(name)) << samples.filePath(name);
  }
}

// Each bundled sample with the diagnostic pages on: title, pages by session kind, the
// journal in its three modes, the trace, the alarms and the setups against its facts.
void ShellTest::SamplesShowWhatTheGeneratorWrote() {
  QFETCH(QString, file);
  QFile factsFile(file + ".facts.json");
  QVERIFY(factsFile.open(QIODevice::ReadOnly));
  const QJsonObject facts = QJsonDocument::fromJson(factsFile.readAll()).object();
  ProgramFolder folder;
  // Debug 1 turns on the diagnostic pages, among them the unpacked view read at the end.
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
  // Protocol 0 gets the 5-minute and hourly pages. Otherwise .xml and .Z4K get the archive graphs
  // and .Z5K the common chart.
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
  // Stops are the journal events in kStopColor, and every sample must have at least one.
  for (int i = 0; i < ctx.Journal.Count(); ++i) red += ctx.Journal.GetEvent(i)->Color == kStopColor;
  f.SetMode(TJournalMode::kStops);
  QCOMPARE(f.Model().RowCount(), red);
  QVERIFY(red > 0);
  QCOMPARE(w->FrameTrace()->RowCount(), facts["trace-records"].toInt());

  if (facts["alarms"].toInt() > 0) {
    QTableWidget* records = w->Alarms()->RecordList();
    QCOMPARE(records->rowCount(), facts["alarms"].toInt());
    // The first record's name and time, joined by "=", must equal newest-alarm.
    QCOMPARE(records->item(0, 0)->text() + "=" + records->item(0, 1)->text(),
             facts["newest-alarm"].toString());
    QVERIFY(w->Alarms()->ParamList()->rowCount() > 0);
  }

  // Each fact is a name and value pair that must appear together in one row of some setup grid,
  // slot 0 excluded.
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
void ShellTest::ScreenshotModeOpensALargeSessionOnce() {
  ProgramFolder folder;
  const QString bin = qEnvironmentVariable("KALMET_PROGRAM_DIR", KALMET_PROGRAM_DIR);
  const QString kalmet = folder.QPath() + "/kalmet";
  // Runs a copy placed in the test folder; the log files are read from that folder's Logs
  // directory below.
  QVERIFY(QFile::copy(bin + "/kalmet", kalmet));
  const QString session = folder.QPath() + "/big.Z5K";
  QProcess gen;
  // A protocol-2 .Z5K with 200000 events, 4000 graph points and 2000 slices.
  gen.start(bin + "/kalmet-sessiongen",
            {"--protocol", "2", "--kind", "z5k", "--seed", "7", "--events", "200000",
             "--graph-points", "4000", "--slices", "2000", "-o", session});
  QVERIFY(gen.waitForFinished(60000));
  QCOMPARE(gen.exitCode(), 0);

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child process gets the offscreen platform.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  run.setProcessEnvironment(env);
  const QString shots = folder.QPath() + "/shots";
  // Screenshots go to the "shots" folder.
  run.start(kalmet, {"--screenshot", shots, session});
  QVERIFY(run.waitForFinished(60000));
  // A crash fails NormalExit before the exit code is even looked at.
  QCOMPARE(run.exitStatus(), QProcess::NormalExit);
  QCOMPARE(run.exitCode(), 0);
  for (const char* page : {"journal_all", "journal_events", "journal_stops", "setups", "trace",
                           "graphs_common", "graphs_common_tracker"}) {
    // Each page must have been saved as a PNG that loads.
    QVERIFY2(QImage(shots + "/" + page + ".png").width() > 0, page);
  }
  QDir logs(folder.QPath() + "/Logs");
  QString text;
  for (const QString& name : logs.entryList(QDir::Files)) {
    QFile f(logs.filePath(name));
    QVERIFY(f.open(QIODevice::ReadOnly));
    text += QString::fromUtf8(f.readAll());
  }
  // Exactly one occurrence of the opening text across all log files means the session was opened
  // once.
  QCOMPARE(text.count(QStringLiteral("Открытие файла ")), 1);
}

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
