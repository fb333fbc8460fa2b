#include "session/stream_session.h"

#include <chronel.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "common/cp1251.h"
#include "log_recorder.h"
#include "session/memory_stream.h"
#include "session/session_error.h"
#include "session/stream_writer.h"
#include "temp_dir.h"

namespace kalmet {
namespace {

using testing::LogRecorder;
using testing::TempDir;

const std::string kReadError = "[xmlLoad] Exception: Ошибка чтения данных";

TDateTime At(int y, int mo, int d, int h, int mi, int s) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

std::string Record(uint16_t id, std::string_view data, uint32_t time = 0, uint8_t index = 0,
                   uint8_t quality = 0) {
  std::string out;
  AppendStreamRecord(out, id, index, quality, time, data);
  return out;
}

std::string Word(uint16_t v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// A memory stream that remembers the size of every read.
class RecordingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  size_t Read(void* dst, size_t n) override {
    reads.push_back(n);
    return TMemoryStream::Read(dst, n);
  }
  std::vector<size_t> reads;
};

struct ReadResult {
  bool ok;
  TInputTable table;
};

std::unique_ptr<ReadResult> ReadAll(const std::string& bytes, TimeT2ArrayFn fn = &TimeT2Array) {
  auto r = std::make_unique<ReadResult>();
  TMemoryStream stream(bytes);
  r->ok = ReadValueRecords(stream, r->table, fn);
  return r;
}

TEST(Chronel, TimeStampToClockFields) {
  struct Case {
    uint32_t time;
    uint8_t fields[6];
  };
  const Case cases[] = {
      {0, {70, 1, 1, 0, 0, 0}},
      {946684799, {99, 12, 31, 23, 59, 59}},
      {951782400, {0, 2, 29, 0, 0, 0}},  // leap day 2000
      {1268656200, {10, 3, 15, 12, 30, 0}},
      {4102444799u, {99, 12, 31, 23, 59, 59}},  // 2099
      {4294967295u, {6, 2, 7, 6, 28, 15}},      // 2106-02-07
  };
  for (const Case& c : cases) {
    uint8_t buf[6] = {};
    TimeT2Array(c.time, buf, 5);
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), std::vector<uint8_t>(c.fields, c.fields + 6))
        << c.time;
  }
  // Only fields 0..high are written; nothing for a null buffer or a negative high.
  uint8_t buf[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
  TimeT2Array(1268656200, buf, 2);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{10, 3, 15, 0xEE}));
  TimeT2Array(1268656200, buf, -1);
  TimeT2Array(1268656200, nullptr, 5);
  TimeT2Array(1268656200, buf, 7);
  EXPECT_EQ(buf[6], 0xEE);
}

TEST(ReadValueRecords, ReadsRecordsFillersAndLengths) {
  const std::string big(3000, '\x5A');
  const std::string bytes = Word(0) + Record(7, "\x01\x02", 1268656200, 3, 192) + Word(0) +
                            Word(0) + Record(9, "") + Record(11, big) + Record(7, "\x03");
  const auto r = ReadAll(bytes);
  EXPECT_TRUE(r->ok);
  ASSERT_EQ(r->table.Count(), 4);
  const TInputRef eleven = r->table.Find(11);
  ASSERT_NE(eleven, nullptr);
  EXPECT_EQ(eleven->Data, TData(big.begin(), big.end()));
  EXPECT_TRUE(r->table.Find(9)->Data.empty());
  // Duplicates: both kept, the later one found first.
  EXPECT_EQ(r->table.Find(7)->Data, TData{3});
  EXPECT_EQ(r->table.Key(0), "11");
  EXPECT_EQ(r->table.Key(1), "7");
  const TInputRef first7 = r->table.Object(2);
  EXPECT_EQ(first7->Data, (TData{1, 2}));
  EXPECT_EQ(first7->ArrayIndex, 3);
  EXPECT_EQ(first7->Quality, 192);
  EXPECT_DOUBLE_EQ(first7->Time, At(2010, 3, 15, 12, 30, 0));
}

TEST(ReadValueRecords, ReadsDataInPiecesOf1024) {
  RecordingStream stream(Record(11, std::string(3000, 'x')));
  TInputTable table;
  ASSERT_TRUE(ReadValueRecords(stream, table, &TimeT2Array));
  // Number, record head, three data pieces, the final short read at the end.
  EXPECT_EQ(stream.reads, (std::vector<size_t>{2, 8, 1024, 1024, 952, 2}));
}

TEST(ReadValueRecords, TruncationAtEveryOffsetKeepsWholeRecords) {
  // Record boundaries of the stream, with a filler in between.
  std::vector<size_t> ends;
  std::string bytes;
  for (const std::string& part :
       {Record(1, "abc", 5), Word(0), Record(2, std::string(1500, 'q')), Record(3, "")}) {
    bytes += part;
    ends.push_back(bytes.size());
  }
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    size_t whole = 0;
    bool clean = cut == 0 || cut == 1;
    for (size_t i = 0; i < ends.size(); ++i) {
      if (ends[i] <= cut) whole = i + 1;
      // A cut right after a record, or one byte after it, ends the stream cleanly.
      if (cut == ends[i] || cut == ends[i] + 1) clean = true;
    }
    const size_t records = whole - (whole >= 2 ? 1 : 0);  // the filler is no record
    LogRecorder log;
    const auto r = ReadAll(bytes.substr(0, cut));
    EXPECT_EQ(r->ok, clean);
    EXPECT_EQ(static_cast<size_t>(r->table.Count()), records);
    EXPECT_EQ(log.Contains(kReadError), !clean);
  }
}

TEST(ReadValueRecords, DeclaredLengthPastTheEndFailsWithoutReadingIt) {
  // A length of 65535 with five data bytes left: the record is dropped, the first kept.
  std::string bytes = Record(1, "ok");
  bytes += Word(2) + std::string("\0\0\0\0\0\0", 6) + Word(0xFFFF) + "12345";
  LogRecorder log;
  const auto r = ReadAll(bytes);
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->table.Count(), 1);
  EXPECT_TRUE(log.Contains(kReadError));
}

TEST(ReadValueRecords, OutOfRangeClockGivesNoTime) {
  // A converter that gives month 0: the time is 0 and the conversion error is logged.
  const auto monthZero = [](uint32_t, uint8_t* b, int32_t) {
    const uint8_t f[6] = {10, 0, 15, 12, 30, 0};
    std::copy(f, f + 6, b);
  };
  LogRecorder log;
  const auto r = ReadAll(Record(9401, ""), monthZero);
  ASSERT_EQ(r->table.Count(), 1);
  EXPECT_EQ(r->table.Object(0)->Time, 0);
  EXPECT_TRUE(log.Contains("[HexDateTime] Ошибка конвертации в TDateTime"));
}

class LoadStreamSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx.SetProgramFolder(KALMET_PROGRAM_DIR);
    ctx.Host.SetTitle = [this](const std::string& t) { title = t; };
    ctx.Host.ReportToUser = [this](const std::string& text, const std::string& caption) {
      reports.push_back(caption + "|" + text);
    };
    // Leftovers of a previous session.
    ctx.slGraph.Add(TEventKey::Record(1), std::make_unique<TEventData>());
    ctx.sStartGraphTime = "old";
  }

  bool Load(const std::string& bytes) {
    TMemoryStream stream(bytes);
    return LoadStreamSession(ctx, stream, known);
  }

  SessionContext ctx;
  TKnownVariable known;  // the dictionary's test of variable numbers
  std::vector<std::string> reports;
  std::string title;
};

TEST_F(LoadStreamSessionTest, SetsGlobalsFromWellKnownVariables) {
  const std::string bytes = Record(63, Utf8ToCp1251("Куст 5") + std::string("\0junk", 5)) +
                            Record(62, Utf8ToCp1251("Скв. 1012")) +
                            Record(9401, "\x01", 1268656200) + Record(10315, Word(2)) +
                            Record(10316, Word(13)) + Record(10317, Word(4)) +
                            Record(16370, Word(2));
  EXPECT_TRUE(Load(bytes));
  EXPECT_EQ(ctx.sClusterName, "Куст 5");
  EXPECT_EQ(ctx.sWellName, "Скв. 1012");
  EXPECT_EQ(ctx.sFieldName, "");
  EXPECT_EQ(ctx.sSessionTime, "15.03.2010 12:30:00");
  EXPECT_EQ(ctx.sReadoutTime, ctx.sSessionTime);
  EXPECT_EQ(ctx.iVersionMajor, 2);
  EXPECT_EQ(ctx.iVersionMinor, 13);
  EXPECT_EQ(ctx.sSoftwareVersion, "2.13.4");
  // The protocol is the parsers' choice, made after the read.
  EXPECT_EQ(ctx.iProtocol, -1);
  EXPECT_EQ(ctx.slGraph.Count(), 0);
  EXPECT_EQ(ctx.sStartGraphTime, "");
  EXPECT_EQ(
      title,
      "Kalmet. Просмотр файлов сеансов.  15.03.2010 12:30:00 Месторождение: ,  Куст: Куст 5,  "
      "Скважина: Скв. 1012");
  EXPECT_EQ(ctx.sTitle, title);
}

TEST_F(LoadStreamSessionTest, StreamWithoutRecordsIsNoSessionAndACutOneKeepsItsRecords) {
  // Nothing read: no session (not an empty one titled 30.12.1899).
  struct Empty {
    const char* name;
    std::string bytes;
    const char* cause;
  };
  const Empty empties[] = {
      {"empty", "", "Это не файл сеанса: в нём нет ни одной записи"},
      {"fillers only", std::string(6, '\0'), "Это не файл сеанса: в нём нет ни одной записи"},
      {"cut first record", Record(10315, Word(3)).substr(0, 9),
       "Это не файл сеанса: данные обрываются в первой же записи"},
  };
  for (const Empty& e : empties) {
    SCOPED_TRACE(e.name);
    title.clear();
    EXPECT_FALSE(Load(e.bytes));
    EXPECT_EQ(ctx.Load.ValuesRead, 0);
    EXPECT_EQ(ctx.Load.Cause, e.cause);
    EXPECT_EQ(title, "");
  }

  // The records before the damaged one are used.
  LogRecorder log;
  const std::string bytes = Record(10315, Word(3)) + Record(16370, Word(7)) + Record(62, "tail");
  EXPECT_TRUE(Load(bytes.substr(0, bytes.size() - 2)));
  EXPECT_EQ(ctx.slInputData.Count(), 2);
  EXPECT_EQ(ctx.Load.ValuesRead, 2);
  EXPECT_TRUE(ctx.Load.ValuesCut);
  EXPECT_EQ(ctx.iVersionMajor, 3);
  EXPECT_TRUE(log.Contains(kReadError));
  // A whole stream after it is not cut.
  EXPECT_TRUE(Load(bytes));
  EXPECT_FALSE(ctx.Load.ValuesCut);
  EXPECT_EQ(ctx.Load.ValuesRead, 3);
}

// Random bytes read as a few records of random numbers until one runs past the end: no
// session, whatever the dictionary. A read-out cut anywhere after its first record keeps
// what it holds: it names the controller's version, or (cut before it) only variables the
// program knows.
TEST_F(LoadStreamSessionTest, RandomBytesAreNoSessionButACutReadOutIs) {
  // A dictionary of about two hundred variables, as the shipped one.
  known = [](int32_t id) {
    return id == 62 || id == 63 || (id >= 1001 && id <= 1030) || (id >= 9900 && id <= 10100) ||
           (id >= 16300 && id <= 16431);
  };
  std::mt19937 random(20240312);
  for (int n = 0; n < 300; ++n) {
    std::string bytes(200 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); i += 4) {
      const uint32_t word = random();
      std::memcpy(bytes.data() + i, &word, 4);
    }
    SCOPED_TRACE(n);
    ASSERT_FALSE(Load(bytes));
    EXPECT_EQ(ctx.Load.Cause.rfind("Это не файл сеанса: ", 0), 0u) << ctx.Load.Cause;
  }
  // The reason names what is missing and a variable that gave the bytes away.
  EXPECT_FALSE(Load(Record(62, "x") + Record(40000, "y")));
  EXPECT_EQ(ctx.Load.Cause,
            "Это не файл сеанса: в нём нет версии контроллера, а переменной 40000 нет в словаре");

  // A read-out: names, time, version, protocol, then variables the dictionary may not know.
  const std::string readOut = Record(63, "Куст 5") + Record(62, "Скв. 7") +
                              Record(9401, "t", 1268656200) + Record(10315, Word(0)) +
                              Record(10316, Word(0)) + Record(10317, Word(12)) +
                              Record(16370, Word(0)) + Record(1014, std::string(300, 'e')) +
                              Record(20001, "unknown") + Record(1015, std::string(40, 's'));
  int records = 0;
  for (size_t length = 1; length <= readOut.size(); ++length) {
    SCOPED_TRACE(length);
    // Whole records before the cut.
    size_t at = 0;
    records = 0;
    while (at + 10 <= length) {
      const size_t size =
          10 + (static_cast<uint8_t>(readOut[at + 8]) | static_cast<uint8_t>(readOut[at + 9]) << 8);
      if (at + size > length) break;
      at += size;
      ++records;
    }
    const bool ok = Load(readOut.substr(0, length));
    EXPECT_EQ(ok, records > 0) << ctx.Load.Cause;
    if (!ok) continue;
    EXPECT_EQ(ctx.Load.ValuesRead, records);
    // Less than a record number after the last record ends the stream cleanly, as far as
    // the reader can tell.
    EXPECT_EQ(ctx.Load.ValuesCut, length - at >= 2);
  }
  EXPECT_EQ(records, 10);
  // A version-0 session whose version reads 0.0 names it all the same.
  EXPECT_TRUE(Load(Record(10315, Word(0)) + Record(10316, Word(0)) + Record(30000, "x")));
}

TEST_F(LoadStreamSessionTest, MissingOrBrokenChronelEndsTheProgram) {
  TempDir dir;
  const std::string quorvo = std::string(KALMET_PROGRAM_DIR) + "/libquorvo.so";
  struct Case {
    const char* name;
    std::function<void()> prepare;  // what lies in the program folder
    std::string log;
    std::string report;
  };
  const std::string path = dir.path().string() + "/libchrn.so";
  const Case cases[] = {
      {"missing", [] {}, "Библиотека " + path + " не найдена.",
       "Ошибка!|Библиотека libchrn.so не найдена.\rПродолжение работы невозможно!"},
      {"not a library", [&] { dir.Write("libchrn.so", "not an ELF file"); },
       "LoadLibrary error: ", "Ошибка!|LoadLibrary error: "},
      {"no TimeT2Array",
       [&] {
         std::filesystem::copy_file(quorvo, path,
                                    std::filesystem::copy_options::overwrite_existing);
       },
       "Load TimeT2Array() error: ", "Ошибка!|Load TimeT2Array() error: "},
  };
  ctx.SetProgramFolder(dir.path().string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    reports.clear();
    LogRecorder log;
    EXPECT_THROW(Load(Record(1, "x")), TFatalError);
    EXPECT_TRUE(log.Contains(c.log));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind(c.report, 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("\rПродолжение работы невозможно!"), std::string::npos);
    EXPECT_EQ(ctx.slInputData.Count(), 0);
  }
}

}  // namespace
}  // namespace kalmet
