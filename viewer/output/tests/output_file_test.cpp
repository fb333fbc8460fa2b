// Output files: the session file refused under any of its names, symbolic links written
// through, nothing left behind by a failure, a stop or a terminating signal.
#include "output/output_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kalmet {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("kalmet_output_file_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const fs::path& p, const std::string& text) const {
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The names in the folder, sorted (hidden temporary files included).
  std::vector<std::string> Names(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Names() const { return Names(dir); }

  fs::path dir;
};

TEST_F(OutputFileTest, TheSessionFileIsRefusedUnderEveryName) {
  const fs::path session = dir / "S.xml";
  Write(session, "<SessionReadedData/>");
  Write(dir / "copy.xml", "<SessionReadedData/>");
  fs::create_hard_link(session, dir / "hard.xml");
  fs::create_symlink("S.xml", dir / "link.xlsx");
  fs::create_symlink(dir / "link.xlsx", dir / "chain.pdf");
  fs::create_directories(dir / "sub");
  struct Case {
    std::string target;
    bool refused;
  };
  const Case cases[] = {
      {session.string(), true},
      {(dir / "sub" / ".." / "S.xml").string(), true},
      {(dir / "hard.xml").string(), true},
      {(dir / "link.xlsx").string(), true},
      {(dir / "chain.pdf").string(), true},
      // Another file with the same bytes, a new file, no file named.
      {(dir / "copy.xml").string(), false},
      {(dir / "new.xlsx").string(), false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string text = TOutputFile::InputRefusal(session.string(), c.target);
    EXPECT_EQ(!text.empty(), c.refused) << text;
    if (c.refused) {
      // One line naming both files.
      EXPECT_NE(text.find("\"" + c.target + "\""), std::string::npos) << text;
      EXPECT_NE(text.find("\"" + session.string() + "\""), std::string::npos) << text;
      EXPECT_EQ(text.find('\n'), std::string::npos);
    }
  }
  // A relative name of the session from its folder.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  EXPECT_FALSE(TOutputFile::InputRefusal("S.xml", session.string()).empty());
  fs::current_path(cwd);
  // A session that is missing refuses nothing (its open fails on its own).
  EXPECT_EQ(TOutputFile::InputRefusal((dir / "none.xml").string(), session.string()), "");
}

TEST_F(OutputFileTest, CommitReplacesTheTargetAndKeepsItsPermissions) {
  const fs::path target = dir / "out.pdf";
  Write(target, "old");
  ::chmod(target.c_str(), 0640);
  {
    TOutputFile out(target.string());
    EXPECT_EQ(fs::path(out.TempName()).parent_path(), dir);
    Write(out.TempName(), "new");
    // Until the commit the target is untouched.
    EXPECT_EQ(Read(target), "old");
    out.Commit();
    EXPECT_TRUE(out.TempName().empty());
  }
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.pdf"});
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFileTest, ASymbolicLinkIsWrittenThrough) {
  fs::create_directories(dir / "real");
  const fs::path file = dir / "real" / "book.xlsx";
  Write(file, "old");
  fs::create_symlink("real/book.xlsx", dir / "link.xlsx");
  // A link to a file not there yet: the file is made where the link points.
  fs::create_symlink(dir / "real" / "later.pdf", dir / "later.pdf");
  for (const char* name : {"link.xlsx", "later.pdf"}) {
    TOutputFile out((dir / name).string());
    EXPECT_EQ(fs::path(out.TempName()).parent_path(), dir / "real");
    Write(out.TempName(), std::string("new ") + name);
    out.Commit();
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.xlsx"));
  EXPECT_TRUE(fs::is_symlink(dir / "later.pdf"));
  EXPECT_EQ(Read(file), "new link.xlsx");
  EXPECT_EQ(Read(dir / "real" / "later.pdf"), "new later.pdf");
  EXPECT_EQ(Names(dir / "real"), (std::vector<std::string>{"book.xlsx", "later.pdf"}));
  // A loop of links is an error, not a hang.
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  EXPECT_THROW(TOutputFile((dir / "loop1").string()), TExportError);
}

TEST_F(OutputFileTest, WhatCannotBeWrittenSaysWhyAndLeavesNothing) {
  Write(dir / "keep.xlsx", "old");
  fs::create_directories(dir / "folder.pdf");
  struct Case {
    fs::path target;
    const char* cause;
  };
  const Case cases[] = {
      {dir / "folder.pdf", "Это папка, а не файл"},
      {dir / "missing" / "out.pdf", "Папка не найдена"},
      {dir / "keep.xlsx" / "out.pdf", "Папка не найдена"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    try {
      TOutputFile out(c.target.string());
      ADD_FAILURE() << "no error";
    } catch (const TExportError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("Не удалось записать файл \"" + c.target.string() + "\". ", 0), 0u)
          << text;
      EXPECT_NE(text.find(c.cause), std::string::npos) << text;
    }
  }
  // A writer that gives up, or a stop: the temporary file goes, the target stays.
  {
    TOutputFile out((dir / "keep.xlsx").string());
    Write(out.TempName(), "half");
  }
  {
    TOutputFile out((dir / "keep.xlsx").string());
    out.Discard();
    EXPECT_THROW(out.Fail("Нет места на диске"), TExportError);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"folder.pdf", "keep.xlsx"}));
  EXPECT_EQ(Read(dir / "keep.xlsx"), "old");
}

TEST(WriteErrorCause, NamesTheCausesOfFailedWrites) {
  EXPECT_EQ(WriteErrorCause(ENOSPC), "Нет места на диске");
  EXPECT_EQ(WriteErrorCause(EDQUOT), "Превышена дисковая квота");
  EXPECT_EQ(WriteErrorCause(EROFS), "Диск доступен только для чтения");
  EXPECT_EQ(WriteErrorCause(EACCES), "Нет доступа на запись");
  EXPECT_EQ(WriteErrorCause(EISDIR), "Это папка, а не файл");
  EXPECT_EQ(WriteErrorCause(EXDEV), "Ошибка записи файла (код 18)");
}

// A child process that started an output and waits to be stopped.
TEST_F(OutputFileTest, ATerminatingSignalRemovesTheTemporaryFile) {
  const fs::path target = dir / "out.xlsx";
  Write(target, "old");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        ::close(ready[0]);
        TOutputFile::RemoveOnSignals();
        TOutputFile out(target.string());
        Write(out.TempName(), "half");
        (void)!::write(ready[1], "x", 1);
        for (;;) ::pause();
      } catch (...) {
      }
      ::_exit(3);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(Names().size(), 2u);  // the target and the temporary file
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ended by the signal itself, as without the handler.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Names(), std::vector<std::string>{"out.xlsx"});
    EXPECT_EQ(Read(target), "old");
  }
}

}  // namespace
}  // namespace kalmet
