// The open as the engine runs it for the window and the command line alike, on the bundled
// samples: the steps in order with their status texts, the start time of the start graphs,
// the setup grids, and nothing left open after a failure.
#include "engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dictionaries/setup_collection.h"
#include "session/session_error.h"

namespace kalmet {
namespace {

namespace fs = std::filesystem;

std::string ProgramDir() {
  const char* dir = std::getenv("KALMET_PROGRAM_DIR");
  return dir ? dir : KALMET_PROGRAM_DIR;
}

std::string SamplePath(const std::string& name) {
  return std::string(KALMET_SOURCE_DIR) + "/samples/" + name;
}

// A text field of the sample's facts file, empty when absent.
std::string Fact(const std::string& sample, const std::string& field) {
  std::ifstream in(SamplePath(sample) + ".facts.json");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  const std::string body = text.str();
  if (std::regex_search(body, m, std::regex("\"" + field + "\": \"([^\"]*)\""))) return m[1];
  if (std::regex_search(body, m, std::regex("\"" + field + "\": (-?[0-9]+)"))) return m[1];
  return {};
}

const char* const kSamples[] = {"ksu-v0-pump.xml", "ksu-v0-pump.Z4K", "ksu-v0-pump.Z5K",
                                "ksu-v1-pump.xml", "ksu-v1-pump.Z4K", "ksu-v1-pump.Z5K",
                                "ksu-v2-pump.xml", "ksu-v2-pump.Z4K", "ksu-v2-pump.Z5K"};

class EngineOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.Start(ProgramDir()));
    // The steps' own texts and the clearing at the end (the readers and parsers have
    // their own on the way).
    engine.ctx.Host.SetStatus = [this](const std::string& text) {
      if (text.empty() || text.starts_with("Формирование")) steps.push_back("status " + text);
    };
    views.Journal = [this] { steps.push_back("journal"); };
    views.Pie = [this] { steps.push_back("pie"); };
    views.Graphs = [this] { steps.push_back("graphs"); };
    views.StartGraphs = [this] { steps.push_back("start " + engine.ctx.sStartGraphTime); };
    views.Setups = [this] { steps.push_back("setups"); };
  }

  TEngine engine;
  TOpenViews views;
  std::vector<std::string> steps;
};

TEST_F(EngineOpen, StepsInOrderWithTheStartTime) {
  for (const char* sample : kSamples) {
    SCOPED_TRACE(sample);
    steps.clear();
    ASSERT_TRUE(engine.Open(SamplePath(sample), views));
    EXPECT_TRUE(engine.SessionOpen());
    const std::string time = Fact(sample, "start-time");
    ASSERT_EQ(time.empty(), Fact(sample, "start-graphs") == "0");
    std::vector<std::string> expected = {"status Формирование журнала", "journal",
                                         "status Формирование диаграмм", "pie", "graphs"};
    if (!time.empty()) {
      expected.insert(expected.end(), {"status Формирование графиков пуска", "start " + time});
    }
    expected.insert(expected.end(), {"status Формирование уставок", "setups", "status "});
    EXPECT_EQ(steps, expected);
    // Every printed header reads it.
    EXPECT_EQ(engine.ctx.sStartGraphTime, time);
    // The grids are filled by the open itself.
    const TSetupCollection& setups = *engine.dicts.Setups;
    bool values = false;
    for (int p = 0; p < setups.PageCount(); ++p)
      for (const TSetupGridRow& row : setups.Page(p)->Grid()) values |= !row.Value.empty();
    EXPECT_TRUE(values);
  }
}

TEST_F(EngineOpen, AFailedOpenLeavesNoSessionOpen) {
  ASSERT_TRUE(engine.Open(SamplePath("ksu-v1-pump.xml"), views));
  steps.clear();
  const fs::path bad = fs::temp_directory_path() / "kalmet-engine-test-empty.Z4K";
  std::ofstream(bad, std::ios::binary) << "";
  EXPECT_THROW(engine.Open(bad.string(), views), TSessionError);
  fs::remove(bad);
  EXPECT_FALSE(engine.SessionOpen());
  EXPECT_TRUE(steps.empty());
  EXPECT_THROW(engine.Open(SamplePath("none.xml"), views), TSessionError);
  EXPECT_FALSE(engine.SessionOpen());
}

}  // namespace
}  // namespace kalmet
