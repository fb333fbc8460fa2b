// What the window's tests share: a started window whose message boxes are recorded, session
// files of each kind built in memory, and a session filled by hand.
#pragma once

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
#include "session/cp1251.h"
#include "session/date_time.h"
#include "session/file_log.h"
#include "session/stream_writer.h"
#include "settings.h"
#include "setup_pages.h"

namespace kalmet::shell::testing {

// Message boxes the window would have shown, one entry per box in the order shown; texts and
// captions stay the same length, so the same index pairs a text with its caption.
struct Boxes {
  QStringList texts;
  QStringList captions;
};

// Gives a window that has not been started. The message box callback captures boxes by reference,
// so boxes must outlive the returned window.
inline std::unique_ptr<TMainWindow> MakeWindow(Boxes& boxes) {
  auto w = std::make_unique<TMainWindow>();
  w->SetMessageBox([&boxes](const QString& text, const QString& caption) {
    boxes.texts << text;
    boxes.captions << caption;
  });
  return w;
}

// Gives nullptr when Start fails; the message boxes shown before the failure stay in boxes.
inline std::unique_ptr<TMainWindow> StartWindow(const ProgramFolder& folder, Boxes& boxes) {
  auto w = MakeWindow(boxes);
  if (!w->Start(folder.QPath())) return nullptr;
  return w;
}

// --- session files -------------------------------------------------------------------

// One value the parsers pass over: a session needs at least one.
inline const std::string kOneValue =
    "<Value VariableId=\"9999\" VariableValueTime=\"0 0 0 0 0 0\">1</Value>\r\n";

// Builds the session text in UTF-8, with values placed just before the closing tag, then converts
// all of it to CP1251, the encoding its declaration names.
inline std::string XmlSession(const std::string& version, const std::string& values = kOneValue) {
  return Utf8ToCp1251(
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<SessionReadedData "
      "CSCSoftwareVersion=\"" +
      version +
      "\" WellClusterName=\"Куст 7\" OilWellName=\"Скв. 1203\" "
      "SessionTime=\"12.03.2024 10:15:00\">\r\n" +
      values + "</SessionReadedData>\r\n");
}

// Low byte first: Word(0x1234) gives the bytes 0x34, 0x12.
inline std::string Word(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Six stream records that all carry the same time, 10:15 on the day the XML session names; the
// text record ends with a zero byte.
inline std::string Stream(uint16_t major, uint16_t minor, uint16_t protocol) {
  std::string s;
  const uint32_t t = StreamTime(EncodeDate(2024, 3, 12) + EncodeTime(10, 15, 0, 0));
  AppendStreamRecord(s, 10315, 0, 0, t, Word(major));
  AppendStreamRecord(s, 10316, 0, 0, t, Word(minor));
  AppendStreamRecord(s, 10317, 0, 0, t, Word(1));
  AppendStreamRecord(s, 16370, 0, 0, t, Word(protocol));
  AppendStreamRecord(s, 62, 0, 0, t, Utf8ToCp1251("Скв. 77") + std::string(1, '\0'));
  AppendStreamRecord(s, 9401, 0, 0, t, std::string(4, '\0'));
  return s;
}

// Slices are numbered from 1 and lie one minute apart from 9:00, so Slices(3) gives 9:00, 9:01 and
// 9:02, each with the same voltages and cos.
inline std::string Slices(int n) {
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

inline TDateTime T(int minute) {
  // The minute past noon on the sessions' day: T(5) is 12:05.
  return EncodeDate(2024, 3, 12) + EncodeTime(12, minute, 0, 0);
}

// The event's code is its minute. Extra values are numbered from 0 in the order given, and their
// names and texts go through ctx.Events.Text. The returned pointer is owned by ctx.Journal.
inline TEventData* AddEvent(SessionContext& ctx, int minute, const char* name, uint32_t color,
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
  // The pointer and the key are taken before the move, because e is empty once it has been moved
  // into the journal.
  TEventData* raw = e.get();
  const TEventKey key = e->Key;
  ctx.Journal.Add(std::move(key), std::move(e));
  return raw;
}

// The sample starts with every value NaN and sets only value 1, so other series show no point
// here. It goes into slGraph, not into the journal.
inline void AddSample(SessionContext& ctx, int minute, float uab) {
  auto s = std::make_unique<TEventData>(NAN);
  s->DateTime = T(minute);
  s->Key = DateTimeKey(s->DateTime);
  s->GraphPoint = 1;
  s->SetValue(1, uab);
  const TEventKey key = s->Key;
  ctx.slGraph.Add(std::move(key), std::move(s));
}

// Protocol 1: three events (a start with values, a red stop, a message) and two samples.
inline void FillSession(SessionContext& ctx) {
  ctx.iProtocol = 1;
  ctx.iVersionMajor = 2;
  AddEvent(ctx, 0, "Пуск двигателя", 0x000000, {{"Ia", "52,1"}, {"", "hidden"}});
  AddSample(ctx, 2, 380);
  AddEvent(ctx, 5, "Останов: защита от перегруза", kStopColor);
  AddSample(ctx, 7, 381);
  AddEvent(ctx, 10, "Сообщение", 0xFF0000);
  // BuildJournal runs after every event and sample is added, so the rows it builds see all five.
  BuildJournal(ctx);
}

// An empty QString when the row has no record; an event without a name shows its key's text.
inline QString Name(const TFrameJournal& f, int row) {
  const TEventData* r = f.Model().Rows().Record(row);
  return r ? QString::fromStdString(r->Name.empty() ? r->Key.Text() : std::string(r->Name))
           : QString();
}

inline std::vector<QString> Names(const TFrameJournal& f) {
  std::vector<QString> out;
  for (int i = 0; i < f.Model().Rows().Count(); ++i) out.push_back(Name(f, i));
  return out;
}

inline int VisibleTabs(const QTabWidget* t) {
  int n = 0;
  // isTabVisible's bool adds 0 or 1.
  for (int i = 0; i < t->count(); ++i) n += t->isTabVisible(i);
  return n;
}

// The alarms are written in the order given, and the image holds them in that order.
inline TData AlarmImage(std::initializer_list<marnel::Alarm> alarms) {
  marnel::JournalWriter writer;
  for (const auto& a : alarms) writer.Append(a);
  return writer.image();
}

}  // namespace kalmet::shell::testing
