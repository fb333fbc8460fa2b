/*
 * Exercises the XML session loader, starting with the time, byte-text and version decoders and
 * moving on to whole files built by Session and Value. Those files are composed in UTF-8 and
 * converted to Windows-1251 before writing. Most file cases are written through TempDir and loaded
 * with LoadXmlSession. Several also load the same bytes with LoadXmlSessionBytes and demand
 * identical results, so the file path and the in-memory path stay interchangeable. LogRecorder
 * captures log lines, so a case can require a specific message or none at all.
 */
#include "session/xml_session.h"

#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "log_recorder.h"
#include "session/delphi_text.h"
#include "session/xml_document.h"
#include "temp_dir.h"

namespace kalmet {
namespace {

using testing::LogRecorder;
using testing::TempDir;

// The declaration a session file carries; Session puts it first by default, and DeclarationRule
// replaces it with variants.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";

// A session file in Windows-1251 from UTF-8 text.
std::string Session(const std::string& attributes, const std::string& body,
                    const std::string& decl = kDecl) {
  // The whole text, declaration included, is converted at once, so Cyrillic in attributes and
  // bodies arrives as single Windows-1251 bytes.
  return Utf8ToCp1251(decl + "<SessionReadedData " + attributes + ">\r\n" + body +
                      "</SessionReadedData>\r\n");
}

// The default time of six zero fields makes HexDateTime return 0 without logging; index and
// quality default to 0.
std::string Value(int id, const std::string& data, const std::string& time = "0 0 0 0 0 0",
                  int index = 0, int quality = 0) {
  return "<Value VariableId=\"" + std::to_string(id) + "\" VariableValueArrayIndex=\"" +
         std::to_string(index) + "\" VariableValueQuality=\"" + std::to_string(quality) +
         "\" VariableValueTime=\"" + time + "\">" + data + "</Value>\r\n";
}

TEST(HexDateTimeText, DecodesBcdFieldsAndRejectsGarbage) {
  // The six numbers are hour, minute, second, day, month and year, each a decimal text whose
  // hexadecimal digits are the value: 18 is 0x12 (hour 12), 48 is 0x30 (minute 30), 21 is 0x15
  // (day 15) and 16 is 0x10 (year 10, read as 2010).
  EXPECT_DOUBLE_EQ(HexDateTime("18 48 0 21 3 16"),
                   EncodeDate(2010, 3, 15) + EncodeTime(12, 30, 0, 0));
  // Blanks before, after and doubled between the numbers are ignored.
  EXPECT_DOUBLE_EQ(HexDateTime("  18  48 0 21 3 16 "),
                   EncodeDate(2010, 3, 15) + EncodeTime(12, 30, 0, 0));
  // Years below 2004 are not moved on here.
  EXPECT_DOUBLE_EQ(HexDateTime("0 0 0 1 1 2"), EncodeDate(2002, 1, 1));
  // Each number is read as an integer text: zeros in front, a sign, hexadecimal forms.
  for (const char* text : {"018 048 000 021 003 016", "0018 48 0 21 3 16", "+18 48 0 21 3 16",
                           "$12 48 0 21 3 16", "0x12 48 0 21 3 16"}) {
    // $12 and 0x12 both read as the integer 18, so they decode the same as the decimal 18.
    EXPECT_DOUBLE_EQ(HexDateTime(text), EncodeDate(2010, 3, 15) + EncodeTime(12, 30, 0, 0)) << text;
  }

  struct Case {
    const char* text;
    bool logged;
  };
  // Every input here gives 0. Out-of-range fields such as day 0 or month 0x13 give 0 silently, as
  // do all-zero and all-255 fields. A non-BCD digit, a wrong field count, a non-number, a
  // negative, a tab separator or an unencodable date is also logged, with the text quoted.
  const Case zero[] = {
      {"0 0 0 0 0 0", false},      {"255 255 255 255 255 255", false},
      {" 0 0 0 0 0 0 ", false},    {"18 48 0 0 3 16", false},  // day 0
      {"18 48 0 21 19 16", false},                             // month 0x13
      {"18 48 0 21 3 26", true},                               // 26 is 0x1A
      {"18 48 0 x 3 16", true},    {"18 48 0 21 3", true},
      {"18 48 0 21 3 16 1", true}, {"", true},
      {"36 0 0 1 1 16", true},  // hour 24 passes the range, fails to encode
      {"0 0 0 49 2 16", true},  // 31 February
      {"-1 0 0 1 1 16", true},     {"18\t48 0 21 3 16", true},  // only blanks separate the numbers
  };
  for (const Case& c : zero) {
    LogRecorder log;
    EXPECT_DOUBLE_EQ(HexDateTime(c.text), 0) << c.text;
    EXPECT_EQ(log.Contains(std::string("[HexDateTime] Ошибка конвертации \"") + c.text +
                           "\" в TDateTime"),
              c.logged)
        << c.text;
  }
}

TEST(ValueText, BlanksAndDigits) {
  struct Case {
    const char* text;
    TData bytes;
  };
  // Each blank-separated token becomes one hexadecimal byte. A leading or doubled blank makes an
  // empty token that gives 0, and a trailing blank adds nothing. Only the last two digits count,
  // so 123 gives 0x23. An empty text gives one zero byte, and a non-hex character counts as its
  // code minus 48, so g gives 55.
  const Case cases[] = {
      {"A0 1", {0xA0, 0x01}},
      {"A0 1 ", {0xA0, 0x01}},
      {" A0", {0x00, 0xA0}},
      {"1F 0 A0", {0x1F, 0, 0xA0}},
      {"1  2", {1, 0, 2}},
      {"123", {0x23}},
      {"", {0}},
      {"g", {static_cast<uint8_t>('g' - 48)}},
      {"ff", {0xFF}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeValueText(c.text), c.bytes) << c.text;
}

TEST(SessionTime, ReformatsEitherOrderAndKeepsOddForms) {
  // A date placed before or after the time comes out as day.month.year, then the time with seconds
  // filled in and a trailing dot; the 2003 year comes out as 2007. Text that does not parse,
  // including month 13 or a date without a time, is returned unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"2003.05.06 10:11:12", "06.05.2007 10:11:12."},
      {"10:11:12 2010.05.06", "06.05.2010 10:11:12."},
      {"06.05.2010 10:11", "06.05.2010 10:11:00."},
      {"10:11 06.05.2010", "06.05.2010 10:11:00."},
      {"yesterday evening", "yesterday evening"},
      {"2010.13.06 10:11:12", "2010.13.06 10:11:12"},
      {"2010.05.06", "2010.05.06"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ReformatSessionTime(in), out) << in;
}

struct VersionCase {
  const char* attribute;  // nullptr: no attribute
  int major, minor;
};

TEST(GetVersion, ReadsMajorAndMinor) {
  // A number is taken only when a dot follows it: 2.13 gives major 2 but minor 0, and a lone 3
  // gives nothing. A non-number major gives 0 for both parts, a non-number minor only for the
  // minor, and a fourth part is ignored.
  const VersionCase cases[] = {
      {"КСУ-1.2", 0, 0}, {"2.13.4", 2, 13}, {"2.13", 2, 0},  {nullptr, 0, 0},
      {"3", 0, 0},       {"x.1.2", 0, 0},   {"5.y.1", 5, 0}, {"10.2.3.4", 10, 2},
  };
  for (const VersionCase& c : cases) {
    pugi::xml_document doc;
    auto root = doc.append_child("SessionReadedData");
    // A null attribute leaves the root without CSCSoftwareVersion, which must give 0.0.
    if (c.attribute) root.append_attribute("CSCSoftwareVersion") = c.attribute;
    SessionContext ctx;
    GetVersion(ctx, root);
    EXPECT_EQ(ctx.iVersionMajor, c.major) << (c.attribute ? c.attribute : "(none)");
    EXPECT_EQ(ctx.iVersionMinor, c.minor) << (c.attribute ? c.attribute : "(none)");
  }
}

TEST(LoadXmlSession, FillsTableGlobalsAndTitle) {
  TempDir dir;
  // Two records for 62, a variable 0 and a value text with a trailing blank check duplicates,
  // skipping and byte parsing in one file.
  const std::string file = dir.Write(
      "s.xml", Session("WellClusterName=\"Куст 12\" OilWellName=\"Скв. 345\" "
                       "SessionTime=\"2010.03.15 12:30:00\" CSCSoftwareVersion=\"2.13.4\"",
                       Value(16370, "2 0") + Value(62, "4B 53 55", "18 48 0 21 3 16", 3, 7) +
                           Value(62, "1") + Value(0, "FF") + Value(9401, "A0 1 ")));
  SessionContext ctx;
  std::string title;
  ctx.Host.SetTitle = [&](const std::string& t) { title = t; };
  ASSERT_TRUE(LoadXmlSession(ctx, file));
  EXPECT_EQ(ctx.sClusterName, "Куст 12");
  EXPECT_EQ(ctx.sWellName, "Скв. 345");
  // SessionTime passes through ReformatSessionTime and so gains the trailing dot that the title
  // shows.
  EXPECT_EQ(ctx.sSessionTime, "15.03.2010 12:30:00.");
  EXPECT_EQ(ctx.sReadoutTime, "15.03.2010 12:30:00");  // without the title's "."
  EXPECT_EQ(ctx.sSoftwareVersion, "2.13.4");
  EXPECT_EQ(ctx.iVersionMajor, 2);
  EXPECT_EQ(ctx.iVersionMinor, 13);
  // The protocol is the parsers' choice, made after the read.
  EXPECT_EQ(ctx.iProtocol, -1);
  EXPECT_EQ(title,
            "Kalmet 15.03.2010 12:30:00. Месторождение: ,  Куст: Куст 12,  Скважина: Скв. 345");

  // Variable 0 is skipped; the later 62 comes first.
  ASSERT_EQ(ctx.slInputData.Count(), 4);
  // Keys sort as text, so 16370 precedes 62 and 62 precedes 9401. Of the two 62 records, the later
  // one (data 1) comes first, at index 1.
  EXPECT_EQ(ctx.slInputData.Key(0), "16370");
  EXPECT_EQ(ctx.slInputData.Object(1)->Data, TData{1});
  const TInputRef first62 = ctx.slInputData.Object(2);
  EXPECT_EQ(first62->Data, (TData{0x4B, 0x53, 0x55}));
  EXPECT_EQ(first62->ArrayIndex, 3);
  EXPECT_EQ(first62->Quality, 7);
  EXPECT_DOUBLE_EQ(first62->Time, EncodeDate(2010, 3, 15) + EncodeTime(12, 30, 0, 0));
  // GetValueData looks the value up by id; the trailing blank in A0 1 adds no byte.
  EXPECT_EQ(ctx.slInputData.GetValueData(9401), (TData{0xA0, 0x01}));
}

TEST(LoadXmlSession, DeclarationRule) {
  struct Case {
    const char* name;
    std::string declaration;
    std::string cause;  // empty: the file loads
  };
  // Each rejection names the encoding it found and ends with this expected one.
  const std::string expected = ", ожидается «windows-1251»";
  const Case cases[] = {
      // No declaration: it is inserted and the file loads.
      {"none", "", ""},
      {"the format's own", kDecl, ""},
      // Harmless variants of the Windows-1251 declaration.
      {"single quotes", "<?xml version='1.0' encoding='windows-1251'?>\r\n", ""},
      {"upper case", "<?xml version=\"1.0\" encoding=\"WINDOWS-1251\"?>\n", ""},
      {"standalone", "<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>\r\n",
       ""},
      // Other encodings are named.
      {"utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
       "Файл записан в кодировке «utf-8»" + expected},
      {"koi8-r in single quotes", "<?xml version='1.0' encoding='KOI8-R'?>",
       "Файл записан в кодировке «koi8-r»" + expected},
      {"no encoding", "<?xml version=\"1.0\"?>\r\n",
       "В объявлении XML не указана кодировка (значит, UTF-8)" + expected},
      {"byte order mark", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
       "Файл записан в кодировке UTF-8 (с меткой BOM)" + expected},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogRecorder log;
    SessionContext ctx;
    // The BOM is placed ahead of a UTF-8 declaration, so the loader sees both; the cause must name
    // the BOM form.
    const std::string bom = std::string(c.name) == "byte order mark" ? "\xEF\xBB\xBF" : "";
    const std::string file = dir.Write(
        "s.xml", bom + Session("WellClusterName=\"Куст 7\"", Value(5, "1"), c.declaration));
    // A load succeeds exactly when no cause is set; a rejected declaration is logged under xmlOpen
    // with the same text.
    EXPECT_EQ(LoadXmlSession(ctx, file), c.cause.empty());
    EXPECT_EQ(ctx.Load.Cause, c.cause);
    if (c.cause.empty()) {
      EXPECT_EQ(ctx.slInputData.Count(), 1);
      EXPECT_EQ(ctx.sClusterName, "Куст 7");  // read as Windows-1251
    } else {
      EXPECT_TRUE(log.Contains("[xmlOpen] Exception: " + c.cause));
    }
  }
}

// Every cut, in the three forms a file's text is parsed in: plain ASCII, Windows-1251
// letters (parsed in place) and a character reference (decoded whole first); from a file
// and from memory.
TEST(LoadXmlSession, ACutDocumentKeepsTheWholeValuesBeforeTheCut) {
  std::string body;
  // Each value text 1F 2<id> gives the bytes 0x1F and 0x20 + id (0x25 for id 5), so every kept
  // value can be told apart after a cut.
  for (int id = 5; id <= 9; ++id) body += Value(id, "1F 2" + std::to_string(id));
  const std::string endTag = "</Value>";
  TempDir dir;
  for (const char* well : {"W", "Скважина", "&#1057;W"}) {
    const std::string full = Session("OilWellName=\"" + std::string(well) + "\"", body);
    const size_t firstValue = full.find("<Value");
    // Cuts start at the first Value, since a shorter text cannot hold a value.
    for (size_t cut = firstValue; cut < full.size(); ++cut) {
      SCOPED_TRACE(std::string(well) + " " + std::to_string(cut));
      const std::string part = full.substr(0, cut);
      int whole = 0;
      // A value counts as complete exactly when its end tag lies inside the cut text; both loads
      // must keep that many.
      for (size_t at = part.find(endTag); at != std::string::npos; at = part.find(endTag, at + 1))
        ++whole;
      for (const bool fromFile : {true, false}) {
        SessionContext ctx;
        EXPECT_EQ(fromFile ? LoadXmlSession(ctx, dir.Write("s.xml", part))
                           : LoadXmlSessionBytes(ctx, part),
                  whole > 0);
        ASSERT_EQ(ctx.slInputData.Count(), whole);
        EXPECT_EQ(ctx.Load.ValuesRead, whole);
        // (The parser forgives some cuts inside the root's end tag; nothing is lost there.)
        if (cut <= full.rfind("</SessionReadedData")) {
          EXPECT_TRUE(ctx.Load.ValuesCut);
        }
        for (int i = 0; i < whole; ++i) {
          const int id = 5 + i;
          const TData data = ctx.slInputData.GetValueData(id);
          EXPECT_EQ(data, (TData{0x1F, static_cast<uint8_t>(0x20 + id)})) << id;
        }
        // With nothing kept, the load fails and the cause starts with the not-a-session text,
        // followed by a parenthesised detail.
        if (whole == 0) {
          EXPECT_EQ(
              ctx.Load.Cause.rfind("Это не файл сеанса: не прочитано ни одной переменной (", 0), 0u)
              << ctx.Load.Cause;
        }
      }
    }
  }
}

TEST(LoadXmlSession, DamagedFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    bool result;
    const char* log;  // a line that must be logged, or nullptr for none
    int values;       // table entries afterwards
  };
  const std::string good = Value(5, "1") + Value(6, "2");
  // Unparseable bytes fail and log under xmlOpen. A wrong root or a root without values fails
  // silently. Inside the values, an element without content stops the walk after value 5, while
  // odd separators, a 200000-digit body and a bad time still load.
  const Case cases[] = {
      {"empty file", "", false, "[xmlOpen] Exception: ", 0},
      {"not xml", "hello world\x01\x02", false, "[xmlOpen] Exception: ", 0},
      {"truncated", Session("", good).substr(0, 90), false, "[xmlOpen] Exception: ", 0},
      {"another root", kDecl + "<Other/>", false, nullptr, 0},
      // The right root but not one value: no session either.
      {"no values", Session("OilWellName=\"W\"", ""), false, nullptr, 0},
      {"element without content",
       Session("", Value(5, "1") + "<Value VariableId=\"6\"/>" + Value(7, "3")), true,
       "[xmlLoad] Exception: ", 1},
      {"odd separators and garbage", Session("", Value(5, "1,2;3") + Value(6, "\t7")), true,
       nullptr, 2},
      {"huge element", Session("", Value(5, std::string(200000, 'F'))), true, nullptr, 1},
      {"bad time", Session("", Value(5, "1", "26 0 0 1 1 16")), true, "[HexDateTime]", 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string file = dir.Write("s.xml", c.bytes);
    LogRecorder log;
    SessionContext ctx;
    EXPECT_EQ(LoadXmlSession(ctx, file), c.result) << c.name;
    // A cause is set exactly when the load fails.
    EXPECT_EQ(ctx.Load.Cause.empty(), c.result) << c.name << ": " << ctx.Load.Cause;
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << c.name;
    } else {
      // Where no log line is named, none at all may be written.
      EXPECT_TRUE(log.lines.empty()) << c.name << ": " << (log.lines.empty() ? "" : log.lines[0]);
    }
    EXPECT_EQ(ctx.slInputData.Count(), c.values) << c.name;
  }
  LogRecorder log;
  SessionContext ctx;
  // A file that cannot be opened fails and logs the same way as one that cannot be parsed.
  EXPECT_FALSE(LoadXmlSession(ctx, "/nonexistent/file.xml"));
  EXPECT_TRUE(log.Contains("[xmlOpen] Exception: "));
}

TEST(LoadXmlSession, ANewSessionReplacesThePrevious) {
  TempDir dir;
  SessionContext ctx;
  // slJournal refers to the same event as slGraph, so the loader has to clear lists that share an
  // entry.
  ctx.slGraph.Add(TEventKey::Record(1), std::make_unique<TEventData>());
  ctx.slTrasser.Add(TEventKey::Record(1), std::make_unique<TEventData>());
  ctx.slJournal.Add(TEventKey::Record(1), ctx.slGraph.Object(0));
  ctx.Journal.Add(TEventKey::Record(1), std::make_unique<TEventData>());
  ctx.Journal.StartCount = 4;
  ctx.sStartGraphTime = "old";
  ASSERT_TRUE(LoadXmlSession(ctx, dir.Write("a.xml", Session("", Value(5, "1")))));
  EXPECT_EQ(ctx.slGraph.Count(), 0);
  EXPECT_EQ(ctx.slTrasser.Count(), 0);
  EXPECT_EQ(ctx.slJournal.Count(), 0);
  EXPECT_EQ(ctx.Journal.Count(), 0);
  EXPECT_EQ(ctx.Journal.StartCount, 0u);
  EXPECT_EQ(ctx.sStartGraphTime, "");
  // A second load replaces the input table rather than adding to it, so variable 5 from a.xml is
  // gone.
  ASSERT_TRUE(LoadXmlSession(ctx, dir.Write("b.xml", Session("", Value(6, "1") + Value(7, "1")))));
  EXPECT_EQ(ctx.slInputData.Count(), 2);
  EXPECT_EQ(ctx.slInputData.IndexOf(5), -1);
}

// Files with Windows-1251 letters are parsed without decoding them whole unless they
// hold a character reference. Both ways must read the same: a comment holding "&#" (which
// the parser skips) sends the same document down the decoding way.
TEST(LoadXmlSession, Windows1251FilesReadTheSameWithoutWholeFileDecoding) {
  struct Loaded {
    std::vector<std::string> rows, log;
    std::string globals;
    bool result;
  };
  // Loads from memory and renders every row, the globals and the log as text, so two loads compare
  // field by field. Times print with nine decimals so that small differences show.
  const auto load = [](const std::string& bytes) {
    LogRecorder log;
    SessionContext ctx;
    Loaded out;
    out.result = LoadXmlSessionBytes(ctx, bytes);
    for (int i = 0; i < ctx.slInputData.Count(); ++i) {
      const TInputRef r = ctx.slInputData.Object(i);
      std::string row = Format("%d %d %d %.9f :", r->Id, r->ArrayIndex, r->Quality, r->Time);
      for (uint8_t b : r->Data) row += Format(" %02X", b);
      out.rows.push_back(row);
    }
    out.globals = ctx.sClusterName + "|" + ctx.sWellName + "|" + ctx.sSessionTime + "|" +
                  ctx.sSoftwareVersion + "|" + std::to_string(ctx.iVersionMajor) + "." +
                  std::to_string(ctx.iVersionMinor);
    out.log = log.lines;
    return out;
  };
  // The well name holds an entity and guillemets, which must come out decoded and back in UTF-8
  // both ways.
  const std::string root =
      "WellClusterName=\"Куст 20\" OilWellName=\"Скважина &amp; «2510»\" "
      "SessionTime=\"2010.03.15 12:30:00\"";
  // The cases cover letters in value texts and in a time, an element of another name, nested
  // markup, CDATA, and an empty value that ends the walk.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {
          "letters in names and values",
          Session(root + " CSCSoftwareVersion=\"2.13.4\"",
                  Value(5, "А0 1") + Value(6, "1F Ж", "18 48 0 21 3 16", 300, -2) +
                      "<Значение VariableId=\"7\">&lt;ф&gt;</Значение>\r\n" +
                      Value(8, "<b ключ=\"д\">е</b>ж") + Value(9, "<![CDATA[Я 1]]>") +
                      Value(10, "1", "18 48 ж 21 3 16") + Value(11, "")),
      },
      {"version in letters", Session(root + " CSCSoftwareVersion=\"КСУ-1.2\"", Value(5, "1"))},
      {"element without content stops the walk",
       Session(root, Value(5, "1") + "<Value VariableId=\"6\"/>" + Value(7, "3"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The comment goes right after the declaration line. Because it holds &#, it switches the
    // loader to whole-file decoding without changing the document the parser sees.
    const size_t after_declaration = c.bytes.find('\n') + 1;
    std::string decoded_way = c.bytes;
    decoded_way.insert(after_declaration, "<!-- &#1; -->");
    const Loaded direct = load(c.bytes), decoded = load(decoded_way);
    EXPECT_EQ(direct.result, decoded.result);
    EXPECT_EQ(direct.rows, decoded.rows);
    EXPECT_EQ(direct.globals, decoded.globals);
    EXPECT_EQ(direct.log, decoded.log);
  }
  const Loaded first = load(cases[0].bytes);
  EXPECT_EQ(first.globals, "Куст 20|Скважина & «2510»|15.03.2010 12:30:00.|2.13.4|2.13");
  ASSERT_EQ(first.rows.size(), 6u);  // 10, 5, 6, 7, 8, 9: the empty 11 stops the walk
  // "А" (0xC0) counts as 0xC0 - 48; "Ж" (0xC6) likewise.
  EXPECT_EQ(first.rows[1], Format("5 0 0 %.9f : 00 01", 0.0));
  // Element 6 keeps index 300 and quality -2 as given and its time decodes; Ж gives 0xC6 - 48 =
  // 0x96.
  EXPECT_EQ(first.rows[2],
            Format("6 300 -2 %.9f : 1F 96", EncodeDate(2010, 3, 15) + EncodeTime(12, 30, 0, 0)));
  // Element 7 has no time at all, element 10 a letter in it.
  ASSERT_EQ(first.log.size(), 3u);
  // The second log line belongs to element 10's time and quotes it as written, back in UTF-8.
  EXPECT_NE(first.log[1].find("[HexDateTime] Ошибка конвертации \"18 48 ж 21 3 16\""),
            std::string::npos);
  // A version that starts with letters is kept as text but gives 0.0.
  EXPECT_NE(load(cases[1].bytes).globals.find("|КСУ-1.2|0.0"), std::string::npos);
}

// A damaged file is reported with the same reason and offset (counted in the file's own
// bytes) as the general parse gives, from memory and from a file.
TEST(LoadXmlSession, ParseErrorsReadAsTheGeneralParseGivesThem) {
  // The root start tag holds Cyrillic and curly quotes, so every case has non-ASCII bytes before
  // its error.
  const std::string letters = "<SessionReadedData WellClusterName=\"Куст 20 „1“\">";
  // Each text fails to parse: a mismatched end tag, a missing root end, a declaration after
  // content, a character reference in a start tag, a wrong root end tag, and an empty text.
  const std::string cases[] = {
      Utf8ToCp1251(kDecl + letters + "<V VariableId=\"5\">1</W></SessionReadedData>"),
      Utf8ToCp1251(kDecl + letters + "<V VariableId=\"5\">Ж</V>"),
      Utf8ToCp1251(letters + "<V VariableId=\"5\">Ж</V><?xml version=\"1.0\"?>"),
      Utf8ToCp1251(kDecl + letters + "<V VariableId=\"5\" &#1;>1</V></SessionReadedData>"),
      Utf8ToCp1251(kDecl + "<Корень><V>1</V></Корень></Другой>"),
      "",
  };
  TempDir dir;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    pugi::xml_document general;
    std::string expected, from_memory, from_file;
    // The general parse under the session declaration rule gives the reference message that both
    // session parsers must reproduce.
    ASSERT_FALSE(
        ParseXmlBytes(bytes, XmlDeclarationRule::kInsertSessionDeclaration, general, expected));
    TSessionXml xml;
    EXPECT_FALSE(ParseSessionXml(bytes, xml, from_memory));
    EXPECT_EQ(from_memory, expected);
    TSessionXml xml_file;
    EXPECT_FALSE(LoadSessionXmlFile(dir.Write("s.xml", bytes), xml_file, from_file));
    EXPECT_EQ(from_file, expected);
    // The position counts the file's bytes: the same file with every letter an ASCII one
    // fails at the same one.
    std::string ascii = bytes;
    // Each non-ASCII byte becomes exactly one ASCII byte, so byte offsets stay where they were.
    for (char& c : ascii) {
      if (static_cast<unsigned char>(c) >= 0x80) c = 'x';
    }
    pugi::xml_document plain;
    std::string plain_error;
    ASSERT_FALSE(
        ParseXmlBytes(ascii, XmlDeclarationRule::kInsertSessionDeclaration, plain, plain_error));
    EXPECT_EQ(expected, plain_error);
  }
}

}  // namespace
}  // namespace kalmet
