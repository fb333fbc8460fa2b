/*
 * Checks that the XML, stream-only (Z4K) and container (Z5K) session readers fill a SessionContext
 * with the same table and globals. One content list is written two ways: as a stream of records,
 * each followed by filler, and as XML whose clock fields are BCD bytes written in decimal. The
 * fixture sets the program folder before each test and renders ctx.slInputData as text rows, so
 * tables from different readers can be compared directly. Further tests cover the Z5K measurement
 * journal, which goes to slMeasurement and is cleared by a later Z4K load. They also check that
 * damaged or missing files throw TSessionError with a fixed leading message.
 */
#include "session/binary_session.h"

#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "log_recorder.h"
#include "session/delphi_text.h"
#include "session/session_error.h"
#include "session/stream_writer.h"
#include "session/xml_session.h"
#include "temp_dir.h"

namespace kalmet {
namespace {

using testing::TempDir;

// One record as the test writes it: the fields a table row is later compared on.
struct Value {
  uint16_t id;
  uint8_t index;
  uint8_t quality;
  TDateTime time;  // whole seconds (a stream has no "no time": its stamp 0 is 1970)
  std::string data;
};

// One session's content, as the controller holds it.
std::vector<Value> Content() {
  // Every record shares this stamp except the quality-192 one at t + 1.5 days. The trailing NUL
  // after the cluster name must not reach sClusterName.
  const TDateTime t = EncodeDate(2012, 7, 9) + EncodeTime(8, 5, 59, 0);
  return {
      {63, 0, 0, t, Utf8ToCp1251("Куст 12") + std::string(1, '\0')},
      {62, 0, 0, t, Utf8ToCp1251("Скв 7")},
      {9401, 0, 0, t, "\x01"},
      {10315, 0, 0, t, std::string("\x02\x00", 2)},
      {10316, 0, 0, t, std::string("\x05\x00", 2)},
      {10317, 0, 0, t, std::string("\x01\x00", 2)},
      {16370, 0, 0, t, std::string("\x01\x00", 2)},
      {500, 3, 192, t + 1.5, std::string("\xA0\x00\x01", 3)},
      {500, 4, 0, t, ""},
      {7000, 0, 1, t, std::string(3000, '\x33')},
  };
}

// Records alternate with filler. StreamTime turns the TDateTime into the stream's own stamp.
std::string StreamOf(const std::vector<Value>& values) {
  std::string out;
  for (const Value& v : values) {
    AppendStreamRecord(out, v.id, v.index, v.quality, StreamTime(v.time), v.data);
    AppendStreamFiller(out);
  }
  return out;
}

// The XML session of the same content: clock fields as BCD bytes written in decimal.
std::string XmlOf(const std::vector<Value>& values) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<SessionReadedData "
      "WellClusterName=\"Куст 12\" OilWellName=\"Скв 7\" CSCSoftwareVersion=\"2.5.1\">\r\n";
  // Decimal value of the BCD byte for n, e.g. 59 gives 5 * 16 + 9 = 89, so the XML carries "89".
  const auto bcd = [](int n) { return std::to_string(n / 10 * 16 + n % 10); };
  for (const Value& v : values) {
    // A zero time is written as six zero fields instead of being decoded.
    std::string time = "0 0 0 0 0 0";
    if (v.time != 0) {
      const DateTimeParts p = DecodeDateTime(v.time);
      // Field order is hour, minute, second, day, month, two-digit year.
      time = bcd(p.hour) + " " + bcd(p.minute) + " " + bcd(p.second) + " " + bcd(p.day) + " " +
             bcd(p.month) + " " + bcd(p.year % 100);
    }
    std::string hex;
    // Each data byte is uppercase hex without a leading zero and is followed by a space, e.g.
    // {0xA0, 0, 1} gives "A0 0 1 ".
    for (unsigned char c : v.data) hex += Format("%X ", c);
    xml += Format(
        "<V VariableId=\"%d\" VariableValueArrayIndex=\"%d\" VariableValueQuality=\"%d\" "
        "VariableValueTime=\"%s\">%s</V>\r\n",
        v.id, v.index, v.quality, time.c_str(), hex.empty() ? "" : hex.c_str());
  }
  // The whole text, names included, is converted so that it matches the declared windows-1251
  // encoding.
  return Utf8ToCp1251(xml + "</SessionReadedData>\r\n");
}

class BinarySessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ctx.SetProgramFolder(KALMET_PROGRAM_DIR); }

  // The table as text, in table order.
  std::vector<std::string> Table() const {
    std::vector<std::string> rows;
    for (int i = 0; i < ctx.slInputData.Count(); ++i) {
      const TInputRef d = ctx.slInputData.Object(i);
      // Nine decimals of a day-based time resolve well below one second (one second is about
      // 0.0000116), so a shifted stamp changes the row.
      rows.push_back(Format("%d/%d/%d/%.9f/", d->Id, d->ArrayIndex, d->Quality, d->Time) +
                     std::string(d->Data.begin(), d->Data.end()));
    }
    return rows;
  }

  SessionContext ctx;
  TempDir dir;
};

// The edge cases of the table reads ("empty data" is written as an element without content
// in XML, which the XML reader does not accept), so the empty record is left out there.
TEST_F(BinarySessionTest, AllThreeKindsGiveTheSameTableAndGlobals) {
  std::vector<Value> content = Content();
  // Element 8 is the index-4 record with empty data.
  content.erase(content.begin() + 8);
  const std::string stream = StreamOf(content);

  ASSERT_TRUE(LoadXmlSession(ctx, dir.Write("s.xml", XmlOf(content))));
  const auto xmlTable = Table();
  ASSERT_EQ(xmlTable.size(), content.size());

  for (const char* kind : {"Z4K", "Z5K"}) {
    SCOPED_TRACE(kind);
    // Only "Z5K" has '5' at position 2.
    const bool z5k = kind[2] == '5';
    const std::string file =
        dir.Write(std::string("s.") + kind, z5k ? Z5KContainer(stream) : stream);
    // The flag starts opposite to the expected value, so the check afterwards proves that the
    // reader itself sets it.
    ctx.bZ5K = !z5k;
    ASSERT_TRUE(z5k ? LoadZ5KSession(ctx, file) : LoadZ4KSession(ctx, file));
    EXPECT_EQ(Table(), xmlTable);
    EXPECT_EQ(ctx.bZ5K, z5k);
    EXPECT_EQ(ctx.iVersionMajor, 2);
    EXPECT_EQ(ctx.iVersionMinor, 5);
    EXPECT_EQ(ctx.sClusterName, "Куст 12");
    EXPECT_EQ(ctx.sWellName, "Скв 7");
    EXPECT_EQ(ctx.sSoftwareVersion, "2.5.1");
    // Day.month.year hours:minutes:seconds, taken from the shared stamp.
    EXPECT_EQ(ctx.sSessionTime, "09.07.2012 08:05:59");
  }
}

TEST_F(BinarySessionTest, Z5KReadsTheMeasurementJournalApartFromTheGraphSamples) {
  std::string slices;
  for (uint32_t n : {5u, 6u, 7u}) {
    TMeasurementSlice s;
    s.Number = n;
    s.Time = 1000000000u + n;
    AppendMeasurementSlice(slices, s);
  }
  // Starts at -1 so that a loader leaving it untouched fails the check.
  int count = -1;
  const std::string file = dir.Write("m.z5k", Z5KContainer(StreamOf(Content()), slices));
  ASSERT_TRUE(LoadZ5KSession(ctx, file, &count));
  EXPECT_EQ(count, 3);
  // The slices are kept apart from the controller's graph samples (the parsers' list).
  ASSERT_EQ(ctx.slGraph.Count(), 0);
  ASSERT_EQ(ctx.slMeasurement.Count(), 3);
  // The key is "$" plus the slice number as 15 hex digits.
  EXPECT_EQ(ctx.slMeasurement.Key(0), "$000000000000005");
  EXPECT_EQ(ctx.slMeasurement.Key(2), "$000000000000007");
  // All ten records are read, including the empty-data one.
  EXPECT_EQ(ctx.slInputData.Count(), 10);

  // A stream-only file after it: bZ5K back to false, the slices cleared by the reader.
  ASSERT_TRUE(LoadZ4KSession(ctx, dir.Write("s.Z4K", StreamOf(Content()))));
  EXPECT_FALSE(ctx.bZ5K);
  EXPECT_EQ(ctx.slMeasurement.Count(), 0);
}

TEST_F(BinarySessionTest, DamagedFilesRaiseTheMessageForTheUser) {
  const std::string h = Z5KHeader();
  struct Case {
    const char* name;
    std::string file;
    std::string message;
  };
  // Cases: a file shorter than the header; a valid header followed by two bytes; a section of type
  // 3 whose size reaches past the end of the file; a path that does not exist.
  const Case cases[] = {
      {"short header", dir.Write("a.Z5K", "abc"), "Неверный формат заголовка"},
      {"short section header", dir.Write("b.Z5K", h + "\x01\x02"), "Неверный заголовок секции"},
      {"other section past the end", dir.Write("d.Z5K", h + "\x03\xFF\x00\x00\x00" + "short"),
       "Неверный размер секции"},
      {"missing Z5K", (dir.path() / "none.Z5K").string(), "Файл не найден"},
  };
  for (const Case& c : cases) {
    try {
      LoadZ5KSession(ctx, c.file);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const TSessionError& e) {
      // rfind at position 0 tests that what() starts with the message; trailing detail is allowed.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
    }
  }
  EXPECT_THROW(LoadZ4KSession(ctx, (dir.path() / "none.Z4K").string()), TSessionError);
  // A folder path passed as a Z4K file also throws.
  EXPECT_THROW(LoadZ4KSession(ctx, dir.path().string()), TSessionError);
}

}  // namespace
}  // namespace kalmet
