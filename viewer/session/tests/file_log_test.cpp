/*
 * Tests TFileLog, which appends "hh:mm:ss text\r\n" lines to a per-day file named
 * year_month_day_tag.log. It reads the time from an injected clock, so tests control midnight and
 * the file names. When the tag's files together go over kSizeLimit, the oldest day is deleted;
 * other tags' files are neither counted nor deleted. Also tested are the global
 * InitLog/WriteLog/ShutdownLog wrapper and the choice between logging beside the program and the
 * XDG user folders. ScopedEnv changes environment variables for a scope and restores them
 * afterwards.
 */
#include "session/file_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "session/program_folder.h"
#include "temp_dir.h"

namespace fs = std::filesystem;

namespace kalmet {
namespace {

using testing::TempDir;

// tm_year counts from 1900 and tm_mon from 0; the time defaults to 10:05:09.
std::tm Day(int year, int month, int day, int hour = 10, int minute = 5, int second = 9) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return tm;
}

std::string ReadAll(const fs::path& p) {
  // Binary mode, so the "\r\n" endings are compared exactly as written.
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(FileLog, WritesTimedLinesToTheDaysFileAndFollowsMidnight) {
  TempDir dir;
  std::tm now = Day(2010, 3, 7, 23, 59, 58);
  // LogTag turns "Kalmet.exe" into the "Kalmet_exe" seen in the file names. The clock captures now
  // by reference, so assigning now moves the log's time.
  TFileLog log(dir.path() / "Logs", LogTag("Kalmet.exe"), [&] { return now; });
  ASSERT_TRUE(log.Write("Открытие файла a.xml"));
  ASSERT_TRUE(log.Write("second"));
  // Three seconds later it is the next day, and the next line goes to a new file.
  now = Day(2010, 3, 8, 0, 0, 1);
  ASSERT_TRUE(log.Write("next day"));

  EXPECT_EQ(ReadAll(dir.path() / "Logs" / "2010_03_07_Kalmet_exe.log"),
            "23:59:58 Открытие файла a.xml\r\n23:59:58 second\r\n");
  EXPECT_EQ(ReadAll(dir.path() / "Logs" / "2010_03_08_Kalmet_exe.log"), "00:00:01 next day\r\n");
}

TEST(FileLog, PurgesOldestOwnFilesOnlyAboveTheLimit) {
  TempDir dir;
  const fs::path logs = dir.path() / "Logs";
  fs::create_directories(logs);
  const std::string line = "12:00:00 x\r\n";  // what one Write("x") adds
  // Three old days of this program, and a foreign program's big file.
  std::ofstream(logs / "2010_03_01_Kalmet_exe.log") << std::string(400000, 'a');
  std::ofstream(logs / "2010_03_02_Kalmet_exe.log") << std::string(300000, 'b');
  // 400000 + 300000 + (300000 - 12) bytes, plus one 12-byte line, totals exactly 1000000. The
  // foreign 900000-byte file is not counted.
  std::ofstream(logs / "2010_03_03_Kalmet_exe.log") << std::string(300000 - line.size(), 'c');
  std::ofstream(logs / "2010_03_01_Other_exe.log") << std::string(900000, 'o');

  TFileLog log(logs, "Kalmet_exe", [] { return Day(2010, 3, 3, 12, 0, 0); });
  // Exactly at the limit after this write: nothing is deleted.
  ASSERT_TRUE(log.Write("x"));
  EXPECT_TRUE(fs::exists(logs / "2010_03_01_Kalmet_exe.log"));
  EXPECT_EQ(log.TotalSize(), 1000000);

  // One more line goes over: the oldest day goes, and only it (the total is then below).
  ASSERT_TRUE(log.Write("x"));
  EXPECT_FALSE(fs::exists(logs / "2010_03_01_Kalmet_exe.log"));
  EXPECT_TRUE(fs::exists(logs / "2010_03_02_Kalmet_exe.log"));
  EXPECT_TRUE(fs::exists(logs / "2010_03_01_Other_exe.log"));
  // Removing the 400000-byte oldest file leaves about 600024 bytes, so nothing more is deleted.
  EXPECT_LT(log.TotalSize(), 1000000);
}

TEST(FileLog, TodaysFileAloneOverTheLimitIsDeletedAndStartedAnew) {
  TempDir dir;
  const fs::path logs = dir.path() / "Logs";
  TFileLog log(logs, "Kalmet_exe", [] { return Day(2010, 3, 3); });
  // One line of kSizeLimit bytes plus its time prefix is over the limit by itself. Today's file is
  // then the oldest and is deleted, and the next write starts it again.
  const std::string big(TFileLog::kSizeLimit, 'z');
  ASSERT_TRUE(log.Write(big));
  EXPECT_FALSE(fs::exists(logs / "2010_03_03_Kalmet_exe.log"));
  ASSERT_TRUE(log.Write("fresh"));
  EXPECT_EQ(ReadAll(logs / "2010_03_03_Kalmet_exe.log"), "10:05:09 fresh\r\n");
}

TEST(FileLog, UnwritableFolderLosesTheLineQuietly) {
  TempDir dir;
  // A regular file named Logs keeps the folder from being created. Write reports false instead of
  // throwing.
  const std::string blocker = dir.Write("Logs", "a file where the folder should be");
  TFileLog log(fs::path(blocker) / "sub", "Kalmet_exe", [] { return Day(2010, 3, 3); });
  EXPECT_FALSE(log.Write("lost"));
}

TEST(FileLog, WriteLogWithoutALogDoesNothing) {
  // Clears any log left by an earlier test; without InitLog, WriteLog returns false.
  ShutdownLog();
  EXPECT_FALSE(WriteLog("nowhere"));
  TempDir dir;
  InitLog(dir.path() / "Logs", "t_exe");
  EXPECT_TRUE(WriteLog("somewhere"));
  ShutdownLog();
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "Logs")) {
    // Counts files ending in the tag; exactly one day's file is expected.
    files += e.path().string().ends_with("_t_exe.log");
  }
  EXPECT_EQ(files, 1);
}

// Sets (or, with nullopt, removes) an environment variable for the scope's span.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The previous value is kept so that the destructor can restore it or unset the variable
    // again. name_ must outlive the object.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ProgramFolder, AnInstalledFolderIsNeverWrittenOthersKeepLogsAndSettingsBeside) {
  TempDir dir;
  const fs::path program = dir.path() / "bin";
  fs::create_directories(program);
  // Both XDG folders point into the temporary folder, so the test writes nothing outside it.
  ScopedEnv state("XDG_STATE_HOME", (dir.path() / "state").string());
  ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "config").string());
  // A build tree: beside the program.
  EXPECT_EQ(LogHome(program), program);
  EXPECT_EQ(SettingsHome(program), program);
  // Installed: the user's folders, although the folder is writable (and root writes
  // anywhere).
  std::ofstream(program / kInstalledMarker) << "installed\n";
  EXPECT_TRUE(IsInstalledProgramFolder(program));
  EXPECT_EQ(LogHome(program), dir.path() / "state" / "Kalmet");
  EXPECT_EQ(SettingsHome(program), dir.path() / "config" / "Kalmet");
  // Given only the program's path, the tag comes from its file name and the folder from LogHome,
  // so the file lands under state/Kalmet/Logs.
  InitLog(program / "kalmet-cli");
  EXPECT_TRUE(WriteLog("a line"));
  ShutdownLog();
  EXPECT_FALSE(fs::exists(program / "Logs"));
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "state" / "Kalmet" / "Logs")) {
    files += e.path().string().ends_with("_kalmet-cli.log");
  }
  EXPECT_EQ(files, 1);
}

TEST(ProgramFolder, UserFoldersFollowXdgAndFallBackOnHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    fs::path state, config;
  };
  // Both XDG variables get the same value. An unset, empty or relative value falls back to HOME
  // with .local/state and .config.
  const Case cases[] = {
      {"/x/state", "/home/u", "/x/state/Kalmet", "/x/state/Kalmet"},
      {std::nullopt, "/home/u", "/home/u/.local/state/Kalmet", "/home/u/.config/Kalmet"},
      {"", "/home/u", "/home/u/.local/state/Kalmet", "/home/u/.config/Kalmet"},
      // A relative XDG folder is ignored, as the XDG rule says.
      {"rel/state", "/root", "/root/.local/state/Kalmet", "/root/.config/Kalmet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    ScopedEnv state("XDG_STATE_HOME", c.xdg);
    ScopedEnv config("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(UserStateFolder(), c.state);
    EXPECT_EQ(UserConfigFolder(), c.config);
  }
}

}  // namespace
}  // namespace kalmet
