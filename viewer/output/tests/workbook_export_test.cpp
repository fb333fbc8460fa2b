/*
 * Checks the workbook exports end to end: reading regional numbers, fitting column widths, and the
 * journal, grid and chart-data writers. Each export test writes an .xlsx into a temporary folder
 * of its own. It then runs an external Python dump script through popen and parses the
 * tab-separated lines into a TBook of facts, merges, widths, row styles and cells, which the
 * assertions read by cell reference. FakeJournal stands in for the journal view with a fixed
 * column layout, so the expected cell positions follow from its hidden column. The last test
 * checks that a failed, stopped or refused export leaves the previous file as it was.
 */
#include "output/workbook_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "output/regional_number.h"
#include "output/workbook_writer.h"
#include "session/date_time.h"
#include "session/session_context.h"

namespace kalmet {
namespace {

namespace fs = std::filesystem;

// The accepted cases cover blanks around the text, a sign, at most one comma and an exponent. The
// refused ones show that a point, a second comma, an inner blank, a trailing unit, hex, an
// overflowing exponent or "inf" keep the text a text.
TEST(RegionalNumber, ReadsWhatRussianSettingsRead) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      // Numbers
      {"12,5", true, 12.5},
      {"   380", true, 380},
      {" 12,50 ", true, 12.5},
      {"-0,75", true, -0.75},
      {"+3", true, 3},
      {",5", true, 0.5},
      {"5,", true, 5},
      {"1,5E3", true, 1500},
      {"2e-2", true, 0.02},
      // Texts
      {"", false, 0},
      {"-", false, 0},
      {" -", false, 0},
      {"12.5", false, 0},
      {"1.2.3", false, 0},
      {"15.06.19", false, 0},
      {"05:00", false, 0},
      {"1,2,3", false, 0},
      {"1 000", false, 0},
      {"1E", false, 0},
      {"1E999", false, 0},
      {"Прямое", false, 0},
      {"12,5 В", false, 0},
      {"0x10", false, 0},
      {"inf", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -1;
    EXPECT_EQ(TryRegionalFloat(c.text, v), c.ok);
    // The value is checked only on success; after a refusal the test makes no claim about v.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

// Only columns that were fitted count as Used. A column never fitted reports width 0.
TEST(ColumnWidths, FitTheWidestTextAndIgnoreEmptyColumns) {
  TColumnWidths w;
  w.Fit(0, "15.06.2019 05:00:00", false);
  w.Fit(0, "12", false);
  w.Fit(2, "Месторождение:", true);
  EXPECT_TRUE(w.Used(0));
  EXPECT_FALSE(w.Used(1));
  EXPECT_EQ(w.Width(1), 0);
  // 19 characters of digits and signs: wider than the default column, far below 255.
  EXPECT_GT(w.Width(0), 14);
  EXPECT_LT(w.Width(0), 22);
  EXPECT_GT(w.Width(2), w.Width(0) - 5);
  // Widths come from per-glyph pixels, so a wide Cyrillic letter outweighs "i", and bold text
  // measures wider than regular.
  EXPECT_GT(TextPixels("Ж", false), TextPixels("i", false));
  EXPECT_GT(TextPixels("Ab", true), TextPixels("Ab", false));
  TColumnWidths huge;
  // 2000 wide letters would far exceed any column, so the width is clamped to kMaxWidth.
  huge.Fit(0, std::string(2000, 'W'), false);
  EXPECT_EQ(huge.Width(0), TColumnWidths::kMaxWidth);
}

// What xlsx_dump.py says of a workbook.
struct TCell {
  std::string type;  // "n" number, "s" text
  std::string text;  // the text, or the number as printed
  double number = NAN;
  bool bold = false;
  // These are the dump's values after their two-character key prefix. The tests expect "-" for a
  // fill that is not set.
  std::string font, fill, border, halign, valign, numFormat;
};

// Keyed by the dump's line kinds: facts by name, merges in file order, widths by column letter,
// row styles by row number, and cells by reference such as "B7".
struct TBook {
  std::map<std::string, std::string> facts;  // sheet, orientation, freeze
  std::vector<std::string> merges;
  std::map<std::string, double> widths;
  std::map<int, std::string> rowStyles;
  std::map<std::string, TCell> cells;

  bool Has(const std::string& ref) const { return cells.count(ref) != 0; }
  // A missing reference returns one shared empty cell, so At(ref).text compares against "" instead
  // of failing. Has tells an absent cell from an empty one.
  const TCell& At(const std::string& ref) const {
    static const TCell kNone{};
    auto it = cells.find(ref);
    return it == cells.end() ? kNone : it->second;
  }
};

// getline on '\t' gives no field for a trailing tab, so "a\t" splits into one field.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) out.push_back(field);
  return out;
}

// Drops the surrounding quotes by skipping the first and last characters, then turns \n and \t
// into a newline and a tab and keeps any other escaped character as it is. For example, "a\tb" in
// quotes becomes a, tab, b. The i + 2 bound leaves a backslash right before the closing quote
// unread.
std::string JsonText(const std::string& json) {
  std::string s;
  for (size_t i = 1; i + 1 < json.size(); ++i) {
    if (json[i] == '\\' && i + 2 < json.size()) {
      ++i;
      s += json[i] == 'n' ? '\n' : json[i] == 't' ? '\t' : json[i];
    } else {
      s += json[i];
    }
  }
  return s;
}

TBook ReadBook(const fs::path& file) {
  TBook book;
  // The build supplies an empty name when no Python with openpyxl was found. The test then fails
  // and gets an empty book, whose At lookups all return empty cells.
  const std::string python = KALMET_OPENPYXL_PYTHON;
  if (python.empty()) {
    ADD_FAILURE() << "no Python with openpyxl (scripts/setup installs python3-openpyxl)";
    return book;
  }
  // The file name goes in single quotes so blanks survive the shell. stderr is merged into the
  // output so a failing script's message appears in the pclose check below.
  const std::string command = python + " " + KALMET_XLSX_DUMP + " '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return book;
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // A nonzero exit status from the dump fails the test and shows everything the script printed.
  EXPECT_EQ(pclose(pipe), 0) << output;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const auto f = Split(line);
    if (f.empty()) continue;
    if (f[0] == "merge") {
      book.merges.push_back(f[1]);
    } else if (f[0] == "width") {
      book.widths[f[1]] = std::stod(f[2]);
    } else if (f[0] == "rowstyle") {
      book.rowStyles[std::stoi(f[1])] = f[2] + " " + f[3];
    } else if (f[0] == "cell" && f.size() >= 10) {
      TCell c;
      c.type = f[2];
      // A null value leaves the text empty and the number NaN. A value starting with a quote is
      // JSON text. Any other value is kept as printed and also read with stod.
      if (f[3] != "null") {
        if (f[3][0] == '"') {
          c.text = JsonText(f[3]);
        } else {
          c.text = f[3];
          c.number = std::stod(f[3]);
        }
      }
      c.bold = f[4] == "b=1";
      c.font = f[5].substr(2);
      c.fill = f[6].substr(2);
      c.border = f[7].substr(2);
      c.halign = f[8].substr(2);
      c.valign = f[9].substr(2);
      // The number format is the optional eleventh field.
      if (f.size() > 10) c.numFormat = f[10].substr(2);
      book.cells[f[1]] = c;
    } else if (f.size() >= 2) {
      // Any other line with two fields is a fact such as sheet, orientation, freeze or sheets. A
      // repeated key keeps its last value.
      book.facts[f[0]] = f[1];
    }
  }
  return book;
}

// A journal view of 20 columns, 0 to 15 captioned and shown but for column 3, with the
// row kinds the export distinguishes.
class FakeJournal : public TJournalSheet {
 public:
  // The record may be null, as for a tree node without one. Cells are indexed by tree column, the
  // hidden one included. The children are the event's value lines.
  struct Row {
    std::unique_ptr<TEventData> record;
    std::vector<std::string> cells;  // by tree column
    std::vector<std::string> children;
  };

  int ColumnCount() const override { return kJournalTreeColumns; }
  // With hidden at 3, the visible columns are 0 to 2 and 4 to 15. That makes 15 columns, which
  // land on sheet columns A to O.
  bool ColumnVisible(int column) const override { return column < 16 && column != hidden; }
  std::string Caption(int column) const override {
    return column == 0 ? " Время" : " Uab" + std::to_string(column) + ",В";
  }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  const TEventData* Record(int row) const override { return rows[row].record.get(); }
  std::string Cell(int row, int column) const override {
    const auto& cells = rows[row].cells;
    // A column past the stored cells reads as empty, so short rows are padded with blanks.
    return static_cast<size_t>(column) < cells.size() ? cells[column] : std::string();
  }
  int ChildCount(int row) const override { return static_cast<int>(rows[row].children.size()); }
  std::string ChildText(int row, int child) const override { return rows[row].children[child]; }

  void Event(const char* time, const char* name, uint32_t color,
             std::vector<std::string> children = {}) {
    auto e = std::make_unique<TEventData>();
    e->Name = name;
    e->Color = color;
    rows.push_back({std::move(e), {time, name}, std::move(children)});
  }
  void Sample(std::vector<std::string> cells) {
    auto s = std::make_unique<TEventData>();
    // GraphPoint 1 marks the row as a measured sample instead of an event.
    s->GraphPoint = 1;
    rows.push_back({std::move(s), std::move(cells), {}});
  }

  int hidden = 3;
  std::vector<Row> rows;
};

class WorkbookExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kalmet_output_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions are restored first because the failure test makes the folder read-only,
    // and a failed assertion there can skip its own restore. The error_code forms keep teardown
    // from throwing.
    fs::permissions(dir, fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir;
  // The field, cluster and well names that the exports put in row 1.
  const TSessionNames names{"Южное", "12", "1043"};
};

TEST_F(WorkbookExportTest, JournalCellsMergesColoursAndPanes) {
  FakeJournal j;
  j.rows.push_back({nullptr, {"node without a record"}, {}});
  j.Event("15.06.2019 05:00:00", "Останов по перегрузу", 0x0000FF,
          {"Uab 380 В", "Ia 12,5 А", "Версия 1.2.3"});
  // The hidden column 3 holds "hidden", which must not appear. "999" in column 4 is expected in
  // D7.
  j.Sample({"15.06.2019 04:55:00", " 12,5", "-", "hidden", "999", "1.2.3", "15.06.19", "05:00",
            " -", "", "Прямое", "  7"});
  j.Event("15.06.2019 04:50:00", "Пуск", 0x008080);            // olive: grey interior
  j.Event("15.06.2019 04:45:00", "Сеть", 0x00FFFF);            // yellow on grey
  j.Event("15.06.2019 04:40:00", "Питание", 0x008000);         // green
  j.Event("15.06.2019 04:35:00", "Прочее событие", 0x123456);  // any other: blue
  j.Event("31.02.2019 04:30:00", "Время не читается", 0);      // no such day: kept as text
  const fs::path file = dir / "journal.xlsx";
  const TExportResult result = TWorkbookExport::Journal(j, names, file.string());
  EXPECT_FALSE(result.cut);
  EXPECT_EQ(Files(), std::vector<std::string>{"journal.xlsx"});

  // Sheet rows trace as: headers in rows 1 and 2, the event in row 3 with its value lines in rows
  // 4 to 6, the sample in row 7, then the five further events in rows 8 to 12.
  const TBook b = ReadBook(file);
  EXPECT_EQ(b.facts.at("sheet"), "Лист1");
  EXPECT_EQ(b.facts.at("orientation"), "landscape");
  // Freezing at B3 keeps both header rows and the time column in view.
  EXPECT_EQ(b.facts.at("freeze"), "B3");

  // Row 1: the session's names; rows 1 and 2 bold on grey with thin lines, empty cells too.
  const std::pair<const char*, const char*> row1[] = {{"B1", "Месторождение:"}, {"C1", "Южное"},
                                                      {"E1", "Куст:"},          {"F1", "12"},
                                                      {"H1", "Скважина:"},      {"I1", "1043"}};
  for (const auto& [ref, text] : row1) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(b.At(ref).text, text);
    EXPECT_EQ(b.At(ref).type, "s");
  }
  // T is the 20th column, so the header styling spans every tree column even though only 15 carry
  // captions.
  for (const char* ref : {"A1", "B1", "D1", "T1", "A2", "O2", "T2"}) {
    SCOPED_TRACE(ref);
    EXPECT_TRUE(b.At(ref).bold);
    EXPECT_EQ(b.At(ref).fill, "C0C0C0");
    EXPECT_EQ(b.At(ref).border, "thin");
  }
  // Row 2: the visible captions as the tree holds them, the hidden column left out.
  EXPECT_EQ(b.At("A2").text, " Время");
  EXPECT_EQ(b.At("C2").text, " Uab2,В");
  EXPECT_EQ(b.At("D2").text, " Uab4,В");
  EXPECT_EQ(b.At("O2").text, " Uab15,В");
  // P is the first sheet column past the 15 visible captions, so it holds no caption.
  EXPECT_EQ(b.At("P2").text, "");

  // The row without a record takes no row: the event starts at row 3, its three value
  // lines follow, each merged over columns 2 to 20 (the hidden column counts).
  // Times are date cells that show what the view shows; a text that is no time stays text.
  EXPECT_EQ(b.At("A3").text, "15.06.2019 05:00:00");
  EXPECT_EQ(b.At("A3").type, "d");
  EXPECT_EQ(b.At("A3").numFormat, "dd.mm.yyyy hh:mm:ss");
  // 31 February is no real day, so the time is kept as text instead of a date.
  EXPECT_EQ(b.At("A12").text, "31.02.2019 04:30:00");
  EXPECT_EQ(b.At("A12").type, "s");
  EXPECT_EQ(b.At("B3").text, "Останов по перегрузу");
  EXPECT_EQ(b.At("B3").font, "FF0000");
  EXPECT_EQ(b.At("B3").fill, "-");
  // Value lines are indented by seven spaces and take the event's font colour, as B6 shows.
  EXPECT_EQ(b.At("B4").text, "       Uab 380 В");
  EXPECT_EQ(b.At("B6").text, "       Версия 1.2.3");
  EXPECT_EQ(b.At("B6").font, "FF0000");
  EXPECT_FALSE(b.Has("A4") && !b.At("A4").text.empty());
  const std::vector<std::string> merges = {"B3:T3", "B4:T4",   "B5:T5",   "B6:T6",  "B8:T8",
                                           "B9:T9", "B10:T10", "B11:T11", "B12:T12"};
  // Every event row and value line is merged from B to T. Row 7, the sample, is absent because a
  // sample fills its columns one by one.
  EXPECT_EQ(b.merges, merges);

  // The sample: time as a date, numbers where they read as such, every other text kept.
  EXPECT_EQ(b.At("A7").text, "15.06.2019 04:55:00");
  EXPECT_EQ(b.At("A7").type, "d");
  // " 12,5" with a leading blank reads as 12.5, while "-" and " -" stay texts and "  7" becomes
  // the number 7.
  EXPECT_EQ(b.At("B7").type, "n");
  EXPECT_DOUBLE_EQ(b.At("B7").number, 12.5);
  EXPECT_EQ(b.At("C7").text, "-");
  EXPECT_EQ(b.At("C7").type, "s");
  EXPECT_DOUBLE_EQ(b.At("D7").number, 999);  // column 3 hidden: column 4 follows column 2
  EXPECT_EQ(b.At("E7").text, "1.2.3");
  EXPECT_EQ(b.At("F7").text, "15.06.19");
  EXPECT_EQ(b.At("F7").type, "s");
  EXPECT_EQ(b.At("G7").text, "05:00");
  EXPECT_EQ(b.At("G7").type, "s");
  EXPECT_EQ(b.At("H7").text, " -");
  EXPECT_EQ(b.At("J7").text, "Прямое");
  EXPECT_DOUBLE_EQ(b.At("K7").number, 7);
  EXPECT_EQ(b.At("B7").valign, "center");

  // Colours by the event's colour: font over the row, grey interior on the first cell.
  struct Colour {
    const char* ref;
    const char* font;
    const char* fill;
  };
  // Colours are read as 0xBBGGRR: 0x0000FF prints as FF0000 in B3, and 0x00FFFF as FFFF00. Olive
  // 0x008080 is expected as font 333300 on grey, yellow on grey, green unchanged, and 0x123456
  // falls to blue.
  for (const Colour& c : {Colour{"B8", "333300", "C0C0C0"},
                          {"B9", "FFFF00", "C0C0C0"},
                          {"B10", "008000", "-"},
                          {"B11", "0000FF", "-"}}) {
    SCOPED_TRACE(c.ref);
    EXPECT_EQ(b.At(c.ref).font, c.font);
    EXPECT_EQ(b.At(c.ref).fill, c.fill);
  }

  // Auto-fit: the time column fits its text; merged names widen nothing.
  EXPECT_GT(b.widths.at("A"), 15);
  EXPECT_LT(b.widths.at("B"), 20);
}

TEST_F(WorkbookExportTest, GridHeadingsValuesAndWidth) {
  // The grid's row 0 is its header and lands on sheet row 2 under the session line. A marker of
  // "1" makes a heading row.
  struct Grid : TGridSheet {
    std::vector<std::array<std::string, 3>> rows;  // name, value, marker
    int ColumnCount() const override { return 2; }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::string Cell(int c, int r) const override { return rows[r][c]; }
    int Marker(int r) const override { return rows[r][2] == "1" ? 1 : 0; }
  } grid;
  const std::string longName(60, 'N');
  grid.rows = {{"Название переменной", "Значение", ""},
               {"Защиты", "", "1"},
               {longName, "12,5", ""},
               {"Дата", "15.06.19", ""},
               {"Время", "05:00", ""},
               {"Режим", "Вкл", ""},
               {"12", "-", ""}};
  const fs::path file = dir / "setups.xlsx";
  TWorkbookExport::Grid(grid, names, file.string());

  const TBook b = ReadBook(file);
  EXPECT_EQ(b.facts.at("orientation"), "landscape");
  EXPECT_EQ(b.facts.at("freeze"), "A3");
  // The three names are joined into one line in A1, unlike the separate cells of the journal's row
  // 1.
  EXPECT_EQ(b.At("A1").text, "Месторождение: Южное Куст: 12 Скважина: 1043");
  EXPECT_EQ(b.At("A2").text, "Название переменной");
  EXPECT_EQ(b.At("B2").text, "Значение");
  for (const char* ref : {"A1", "B1", "A2", "B2"}) {
    SCOPED_TRACE(ref);
    EXPECT_TRUE(b.At(ref).bold);
    EXPECT_EQ(b.At(ref).fill, "C0C0C0");
    EXPECT_EQ(b.At(ref).border, "thin");
  }
  // A heading: bold row, its name centred in blue, no value.
  EXPECT_EQ(b.At("A3").text, "Защиты");
  EXPECT_TRUE(b.At("A3").bold);
  EXPECT_EQ(b.At("A3").font, "0000FF");
  EXPECT_EQ(b.At("A3").halign, "center");
  // A heading's value cell is not written at all.
  EXPECT_FALSE(b.Has("B3"));
  // A heading's row style starts with the bold flag "b=1".
  EXPECT_EQ(b.rowStyles.at(3).substr(0, 3), "b=1");
  // Values right-aligned, numbers where they read as such; names always texts.
  EXPECT_EQ(b.At("A4").text, longName);
  EXPECT_DOUBLE_EQ(b.At("B4").number, 12.5);
  EXPECT_EQ(b.At("B4").halign, "right");
  EXPECT_EQ(b.At("B5").text, "15.06.19");
  EXPECT_EQ(b.At("B5").type, "s");
  EXPECT_EQ(b.At("B6").text, "05:00");
  EXPECT_EQ(b.At("B7").text, "Вкл");
  EXPECT_EQ(b.At("B7").halign, "right");
  // A name that reads as a number stays text; only values are converted.
  EXPECT_EQ(b.At("A8").text, "12");
  EXPECT_EQ(b.At("A8").type, "s");
  EXPECT_EQ(b.At("B8").text, "-");
  // Column 1: its widest text (the header line) plus 20 (the file adds a cell's padding).
  TColumnWidths fitted;
  fitted.Fit(0, b.At("A1").text, true);
  fitted.Fit(0, longName, false);
  EXPECT_NEAR(b.widths.at("A"), fitted.Width(0) + 20, 1);
}

// Chart data: a sheet per chart named after it, the moment as a date cell, values as
// numbers, blanks for none.
TEST_F(WorkbookExportTest, ChartDataSheetPerChart) {
  // Values hold one row per X point with one value per series. The NaN for Ubc at the first point
  // leaves C2 blank, and 379 lands in C3.
  graphs::TChartTable u{"U", {"Uab", "Ubc"}, {}, {}};
  const double day = EncodeDate(2024, 3, 5);
  // Adding 1/24 of a day puts the second point one hour later, printed as 01:00:00.
  u.X = {day, day + 1.0 / 24};
  u.Values = {{380.5, NAN}, {381, 379}};
  graphs::TChartTable cos{"Cos", {"Cos"}, {day}, {{0.82}}};
  SessionContext ctx;
  graphs::TPageModel model;
  model.XKind = graphs::TXKind::Time;
  model.Applies = true;
  const fs::path file = dir / "data.xlsx";
  // The time map comes from a default context and a time-kind model, with Applies set.
  const TExportResult r = TWorkbookExport::ChartData({u, cos}, graphs::TXTimeMap(ctx, model),
                                                     graphs::TXKind::Time, file.string());
  EXPECT_FALSE(r.cut);
  const TBook b = ReadBook(file);
  EXPECT_EQ(b.facts.at("sheet"), "U");
  EXPECT_EQ(b.At("A1").text, "Время");
  EXPECT_EQ(b.At("B1").text, "Uab");
  EXPECT_EQ(b.At("C1").text, "Ubc");
  EXPECT_EQ(b.At("A2").type, "d");
  EXPECT_EQ(b.At("A2").text, "05.03.2024 00:00:00");
  EXPECT_EQ(b.At("A2").numFormat, "dd.mm.yyyy hh:mm:ss");
  EXPECT_EQ(b.At("A3").text, "05.03.2024 01:00:00");
  EXPECT_DOUBLE_EQ(b.At("B2").number, 380.5);
  EXPECT_FALSE(b.Has("C2") && !b.At("C2").text.empty());
  EXPECT_DOUBLE_EQ(b.At("C3").number, 379);
  EXPECT_EQ(b.facts.at("freeze"), "B2");
  // One sheet per chart, in the order the tables were passed.
  EXPECT_EQ(b.facts.at("sheets"), "U,Cos");
}

TEST_F(WorkbookExportTest, FailureLeavesTheChosenFileAlone) {
  FakeJournal j;
  j.Event("15.06.2019 05:00:00", "Пуск", 0x008000);
  const fs::path file = dir / "journal.xlsx";
  { std::ofstream(file) << "previous"; }
  // A folder that does not exist.
  try {
    TWorkbookExport::Journal(j, names, (dir / "missing" / "j.xlsx").string());
    ADD_FAILURE() << "no error";
  } catch (const TExportError& e) {
    // The message names both the target path and the cause.
    EXPECT_NE(std::string(e.what()).find("missing/j.xlsx"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Папка не найдена"), std::string::npos) << e.what();
  }
  // Stopped through the progress callback, or a callback that fails: nothing but the old
  // file remains.
  EXPECT_THROW(TWorkbookExport::Journal(j, names, file.string(), [](int, int) { return false; }),
               TOutputCancelled);
  // Stopped while the finished rows are written into the file.
  int ends = 0;
  EXPECT_THROW(
      TWorkbookExport::Journal(j, names, file.string(),
                               [&ends](int done, int total) { return done < total || ++ends < 2; }),
      TOutputCancelled);
  EXPECT_GE(ends, 2);  // asked again every 50 ms while the library writes
  EXPECT_THROW(TWorkbookExport::Journal(j, names, file.string(),
                                        [](int done, int) -> bool {
                                          // A callback that throws at the start lets the
                                          // TExportError escape, and the export leaves no file of
                                          // its own behind.
                                          if (done == 0) throw TExportError("stop");
                                          return true;
                                        }),
               TExportError);
  EXPECT_EQ(Files(), std::vector<std::string>{"journal.xlsx"});
  std::ifstream in(file);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "previous");
  // A folder that takes no new file (not for root, who writes anywhere).
  if (::geteuid() != 0) {
    // With no write permission on the folder, the temporary file cannot be created, so the export
    // fails before the target is touched.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(TWorkbookExport::Journal(j, names, file.string()), TExportError);
    fs::permissions(dir, fs::perms::owner_all);
  }
  // A successful export replaces the file.
  TWorkbookExport::Journal(j, names, file.string());
  EXPECT_EQ(Files(), std::vector<std::string>{"journal.xlsx"});
  // The replaced file now holds the journal, with the event name in B3.
  EXPECT_EQ(ReadBook(file).At("B3").text, "Пуск");
}

}  // namespace
}  // namespace kalmet
