// The dictionary tree shipped in the program folder: it loads without a single log line,
// and the variables, events, groups and formats that the parsers, decoders and graph
// loaders rely on are all there and consistent with each other.
#include <gtest/gtest.h>

#include <set>

#include "dictionaries/dictionaries.h"
#include "dictionaries/format_mask.h"
#include "session/conversions.h"
#include "session/session_context.h"
#include "session/tests/log_recorder.h"

namespace kalmet {
namespace {

using testing::LogRecorder;

// Loads the dictionaries from the folder named by KALMET_PROGRAM_DIR before each test, keeping the
// log lines and message-box texts.
class ShippedDictionariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_.SetProgramFolder(KALMET_PROGRAM_DIR);
    ctx_.Host.ReportToUser = [this](const std::string& text, const std::string&) {
      boxes_.push_back(text);
    };
    // The recorder exists only around loading, so lines_ holds just what LoadDictionaries logged.
    LogRecorder log;
    ok_ = LoadDictionaries(ctx_, dicts_);
    lines_ = log.lines;
  }

  SessionContext ctx_;
  TDictionaries dicts_;
  bool ok_ = false;
  std::vector<std::string> lines_;
  std::vector<std::string> boxes_;
};

TEST_F(ShippedDictionariesTest, LoadsWithoutALogLine) {
  EXPECT_TRUE(ok_);
  // Any log line at all fails here, so a change to a shipped dictionary that makes a rejection is
  // caught.
  EXPECT_EQ(lines_, std::vector<std::string>{});
  EXPECT_TRUE(boxes_.empty());
  // The lower bounds catch a dictionary that loaded partly or not at all.
  EXPECT_GT(dicts_.Dictionary->Count(), 150);
  EXPECT_GT(dicts_.VocFormat->Count(), 20);
  EXPECT_GT(dicts_.VocEvent->Count(), 40);
  EXPECT_GT(dicts_.KsuVocFormat->Count(), 5);
  EXPECT_GE(dicts_.KsuVocGroups->Count(), 5);
  EXPECT_GT(dicts_.KsuVocEvent->Count(), 60);
  EXPECT_GE(dicts_.CustomGraphs->GraphCount(), 3);
}

TEST_F(ShippedDictionariesTest, EveryVariableRendersThroughItsFormat) {
  LogRecorder log;
  for (int i = 0; i < dicts_.Dictionary->Count(); ++i) {
    const TDictIndex* v = dicts_.Dictionary->At(i);
    SCOPED_TRACE(v->VariableId);
    const TFormat* f = dicts_.VocFormat->GetFormat(v->VariableFormat);
    // Every variable must name a format the format vocabulary has, with a kind of at most 2.
    ASSERT_NE(f, nullptr);
    EXPECT_LE(f->Kind, 2);
    // String variables get text, others a number: 1 for kind-1 formats and 1234 otherwise.
    // Rendering must not throw and must not give "?".
    const TRawValue value = v->VariableType == "T_STRING" ? TRawValue::OfText("251299")
                                                          : TRawValue(f->Kind == 1 ? 1 : 1234);
    EXPECT_NO_THROW({
      const std::string text = dicts_.VocFormat->FormattingIndex(v->VariableId, value);
      EXPECT_NE(text, "?");
    });
  }
  EXPECT_EQ(log.lines, std::vector<std::string>{});
  // The work/idle pie renders the counters through variable 1016.
  EXPECT_EQ(dicts_.VocFormat->FormattingIndex(1016, 86400 + 3600 + 120), "1 сут. 01 ч 02 мин");
}

// Extra values must fit the 8 data bytes of a version 0/1 record and render through
// formats of the format vocabulary.
TEST_F(ShippedDictionariesTest, EventVocabularyIsConsistent) {
  LogRecorder log;
  const TVocEvent& voc = *dicts_.VocEvent;
  for (int i = 0; i < voc.Count(); ++i) {
    const TEvent* e = voc.At(i);
    SCOPED_TRACE(e->Code);
    // Stop lies within 0 to 4 for every event.
    EXPECT_GE(e->Stop, 0);
    EXPECT_LE(e->Stop, 4);
    int bytes = 0;
    for (const TExEvent& x : e->ExEvents) {
      // Each extra's declared size must equal the size of its type.
      EXPECT_EQ(GetSize(x.Type), x.Size);
      bytes += x.Size;
      // Extras of non-Except events are rendered only to check that no log line results; the text
      // is ignored.
      if (!e->Except) dicts_.VocFormat->FormattingEvent(x.VFormat, x.Type, 1, e->Code);
    }
    // A parameter change keeps its index apart and its two values in the 8 bytes.
    if (e->Except) {
      EXPECT_EQ(e->ExCount(), 3);
    } else {
      EXPECT_LE(bytes, 8);
    }
  }
  // These codes must be described.
  for (uint32_t code : {32u, 96u, 97u, 98u, 114u, 115u, 116u, 117u})
    EXPECT_NE(voc.SeekEvent(code), nullptr) << code;
  // Each Stop value from 1 to 4 is used by at least one event.
  for (int stop = 1; stop <= 4; ++stop) {
    bool found = false;
    for (int i = 0; i < voc.Count(); ++i) found |= voc.At(i)->Stop == stop;
    EXPECT_TRUE(found) << stop;
  }
  EXPECT_EQ(log.lines, std::vector<std::string>{});
}

TEST_F(ShippedDictionariesTest, ControllerVocabularyIsConsistent) {
  const TKsuVocGroups& groups = *dicts_.KsuVocGroups;
  const TKsuVocEvent& voc = *dicts_.KsuVocEvent;
  // These groups must exist and hold at least one code.
  for (int g : {3, 5, 7, 13, 14}) {
    ASSERT_NE(groups.Group(g), nullptr) << g;
    EXPECT_GT(groups.Group(g)->CodeCount(), 0) << g;
  }
  const std::vector<uint32_t> graphCodes = {0x9000, 0x9001, 0x9002, 0x9003, 0x9004, 0x9005, 0x9006,
                                            0x9007, 0x9008, 0x9009, 0x900A, 0x900B, 0x900C, 0x900D,
                                            0x900E, 0x9030, 0x9031, 0x9032, 0x9033, 0x9034};
  // Each listed code must be in group 7 and have two extras, the first a 4-byte FP32.
  for (uint32_t code : graphCodes) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(groups.InGroup7(code));
    const TEvent* e = voc.SeekEvent(code);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->ExCount(), 2);
    EXPECT_EQ(e->ExEvent(0)->Type, "FP32");
    EXPECT_EQ(e->ExEvent(0)->Size, 4);
  }
  for (int i = 0; i < voc.Count(); ++i) {
    const TEvent* e = voc.At(i);
    SCOPED_TRACE(e->Code);
    // Every controller event belongs to group 7, 13 or 14, never to both 7 and 13; 13 and 14 may
    // overlap, as 0x3001 does.
    EXPECT_TRUE(groups.InGroup7(e->Code) || groups.InGroup13(e->Code) || groups.InGroup14(e->Code));
    EXPECT_FALSE(groups.InGroup7(e->Code) && groups.InGroup13(e->Code));
    for (const TExEvent& x : e->ExEvents) {
      const TKsuFormat* f = dicts_.KsuVocFormat->GetFormat(x.VFormat);
      ASSERT_NE(f, nullptr) << x.VFormat;
      // Formats of kind 2 skip the size check; for the others the declared size must be at least
      // the size of the type.
      if (f->Kind != 2) {
        EXPECT_GE(x.Size, GetSize(x.Type));
      }
    }
    if (e->Except) {
      // Except events here have four extras, where the other vocabulary's have three.
      EXPECT_EQ(e->ExCount(), 4);
    }
  }
  EXPECT_EQ(voc.SeekEvent(0x1001u)->Stop, 2);
  EXPECT_EQ(voc.SeekEvent(0x2001u)->Stop, 1);
  EXPECT_EQ(voc.SeekEvent(0x2010u)->Stop, 1);
  EXPECT_EQ(voc.SeekEvent(40961u)->Stop, 3);
  EXPECT_EQ(voc.SeekEvent(40962u)->Stop, 4);
  EXPECT_TRUE(groups.InGroup13(0x3001) && groups.InGroup14(0x3001));
}

TEST_F(ShippedDictionariesTest, SetupFilesLoadForTheirVersions) {
  struct Version {
    int major, minor;
    const char* file;
  };
  // Versions that share a file show which file each version picks: 2.20 loads KSU_2.13.xml and 3.9
  // loads KSU_3.5.xml.
  const std::vector<Version> versions = {
      {0, 0, "KSU_0.0.xml"}, {2, 13, "KSU_2.13.xml"}, {2, 20, "KSU_2.13.xml"},
      {3, 5, "KSU_3.5.xml"}, {3, 9, "KSU_3.5.xml"},
  };
  for (const Version& v : versions) {
    SCOPED_TRACE(v.file);
    LogRecorder log;
    TSetupCollection& setups = *dicts_.Setups;
    // SetVersion loads that version's setup file and must log nothing.
    setups.SetVersion(v.major, v.minor);
    EXPECT_EQ(log.lines, std::vector<std::string>{});
    EXPECT_EQ(setups.FileName(), ctx_.sDictPath + "Dictionary/" + v.file);
    ASSERT_GE(setups.PageCount(), 5);
    std::set<std::pair<int, int>> seen;
    for (int p = 0; p < setups.PageCount(); ++p) {
      for (const TSetupRow& row : setups.Page(p)->Rows()) {
        // Rows with VariableId 0 are skipped; every other row must name a known variable, and each
        // pair of variable and sub id may appear once per file.
        if (row.VariableId == 0) continue;
        EXPECT_NE(dicts_.Dictionary->GetDict(row.VariableId), nullptr) << row.VariableId;
        EXPECT_TRUE(seen.insert({row.VariableId, row.SubId}).second) << row.VariableId;
      }
    }
    // Every row shows once a value is there.
    for (const auto& [id, sub] : seen) {
      // Bytes 0x01, 0x04 read low byte first give 0x0401.
      TData bytes = {0x01, 0x04, 0, 0};  // 1025
      // String variables get zero-terminated text instead.
      if (dicts_.Dictionary->GetDict(id)->VariableType == "T_STRING")
        bytes = {'2', '5', '1', '2', '9', '9', 0};
      EXPECT_TRUE(setups.Parsing(id, sub, bytes)) << id;
    }
    // After filling, the entry rows (marker 0) must equal the distinct pairs parsed in number, and
    // none may show "?".
    setups.FillGrids("1.2.3");
    size_t shown = 0;
    for (int p = 0; p < setups.PageCount(); ++p) {
      for (const TSetupGridRow& row : setups.Page(p)->Grid()) {
        if (row.Marker == 0) {
          ++shown;
          EXPECT_NE(row.Value, "?") << row.Name;
        }
      }
    }
    EXPECT_EQ(shown, seen.size());
    EXPECT_EQ(log.lines, std::vector<std::string>{});
  }
}

TEST_F(ShippedDictionariesTest, CustomGraphsReferToDescribedEventsAndVariables) {
  const auto& items = dicts_.CustomGraphs->Items();
  // The loop starts at 1, so the first item is not checked.
  for (size_t i = 1; i < items.size(); ++i) {
    const TCustomGraph& g = *items[i].Graph;
    SCOPED_TRACE(g.Name);
    for (int v = 0; v < g.Count(); ++v) {
      const TCustomVariant& variant = *g.Variants.Object(v);
      if (variant.VarID) {
        EXPECT_NE(dicts_.Dictionary->GetDict(variant.VarID), nullptr);
      }
      for (int r = 0; r < variant.Count(); ++r) {
        const TCustomEvent& rule = *variant.Events.Object(r);
        const uint32_t code = static_cast<uint32_t>(rule.Code);
        const TEvent* e = dicts_.VocEvent->SeekEvent(code);
        // The first vocabulary is searched before the controller's, so a code is taken from
        // whichever describes it first.
        if (!e) e = dicts_.KsuVocEvent->SeekEvent(code);
        ASSERT_NE(e, nullptr) << rule.Code;
        // A rule with a test must point at an Except event and select a known variable; otherwise
        // its value and begin numbers must not exceed the event's extra count.
        if (rule.HasTest) {
          EXPECT_TRUE(e->Except);
          EXPECT_NE(dicts_.Dictionary->GetDict(rule.SelectValue), nullptr);
        } else {
          EXPECT_LE(rule.ValueNum, e->ExCount());
          EXPECT_LE(rule.BeginNum, e->ExCount());
        }
      }
    }
  }
}

}  // namespace
}  // namespace kalmet
