/*
 * Tests TTrelbo, the binding to the journal library. A load from the program folder is followed by
 * create, open, read and close over a one-record image. Loads fail for a missing file, a file that
 * is not a shared object and, when one is at hand, a shared object without the journal functions.
 * An unloaded binding answers -1, and Attach takes an entry-point table.
 */
#include "journal/trelbo_binding.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "session/tests/log_recorder.h"
#include "session/tests/temp_dir.h"
#include "trelbo/image_builder.h"

namespace kalmet {
namespace {

using testing::LogRecorder;
using testing::TempDir;

const std::string kProgramDir = KALMET_PROGRAM_DIR;
// Every user message of a failed load ends with this text, which starts with a carriage return.
const std::string kCannotGoOn = "\rПродолжение работы невозможно!";

TEST(TTrelbo, LoadsTheProgramFoldersLibraryAndReadsAnImage) {
  TTrelbo trelbo;
  std::string error;
  ASSERT_TRUE(trelbo.Load(kProgramDir + "/" + TTrelbo::kFileName, error)) << error;
  EXPECT_TRUE(trelbo.Loaded());
  EXPECT_EQ(error, "");

  trelbo::ImageBuilder builder(256);
  builder.append({7, 100}, 0x4001, std::vector<uint8_t>{1, 2, 3});
  std::vector<uint8_t> image = builder.bytes();
  uint8_t* blocks[] = {image.data()};
  // Block lengths are uint16_t, so each block can hold at most 65535 bytes; this image is 256.
  uint16_t lengths[] = {uint16_t(image.size())};
  // Preset to -5 so the check for 0 shows that JournalCreate wrote it.
  int16_t createError = -5;
  ASSERT_EQ(trelbo.JournalCreate(blocks, lengths, 1, &createError), 0);
  EXPECT_EQ(createError, 0);
  // A second open still returns 0; only OpenError tells it apart.
  ASSERT_EQ(trelbo.JournalOpen(nullptr), 0);
  EXPECT_EQ(trelbo.OpenError(), 0);
  EXPECT_EQ(trelbo.JournalOpen(nullptr), 0);
  EXPECT_EQ(trelbo.OpenError(), 1);  // already open

  uint32_t label[2] = {};
  uint16_t code = 0;
  uint8_t buffer[8] = {};
  // length goes in as the buffer's capacity and comes back as the bytes read, 3 here, so it is
  // reset before the next read.
  uint16_t length = sizeof buffer;
  ASSERT_EQ(trelbo.JournalReadFirst(label, &code, buffer, &length), 0);
  EXPECT_EQ(label[0], 7u);
  EXPECT_EQ(label[1], 100u);
  EXPECT_EQ(code, 0x4001);
  EXPECT_EQ(length, 3);
  length = sizeof buffer;
  // Past the only record the read answers -1 with length 0.
  EXPECT_EQ(trelbo.JournalReadNext(label, &code, buffer, &length), -1);
  EXPECT_EQ(length, 0);
  trelbo.JournalClose();
}

TEST(TTrelbo, FailuresNameTheFileLookedForAndLeaveItUnloaded) {
  TempDir dir;
  const std::string missing = (dir.path() / TTrelbo::kFileName).string();
  const std::string notLibrary = dir.Write("text/libtrelbo.so", "not a shared object");
  // A real shared object without the journal functions.
  const std::string other = (dir.path() / "other" / TTrelbo::kFileName).string();
  // The third case runs only where the program folder has libchrn.so. Copied under the journal
  // library's name, it loads as a shared object but fails the lookup of JournalCreate.
  const bool haveOther = std::filesystem::exists(kProgramDir + "/libchrn.so");
  if (haveOther) {
    std::filesystem::create_directories(dir.path() / "other");
    std::filesystem::copy_file(kProgramDir + "/libchrn.so", other);
  }

  struct Case {
    std::string path;
    std::string log;          // the beginning of the logged line
    std::string errorPrefix;  // the beginning of the user's message
  };
  std::vector<Case> cases = {
      {missing, "[TTrelbo.Create] Библиотека " + missing + " не найдена.",
       "Библиотека libtrelbo.so не найдена." + kCannotGoOn},
      {notLibrary, "[TTrelbo.Create] LoadLibrary error: ", "LoadLibrary error: "},
  };
  if (haveOther) {
    cases.push_back(
        {other, "[TTrelbo.Create] Load JournalCreate() error: ", "Load JournalCreate() error: "});
  }
  for (const Case& c : cases) {
    LogRecorder log;
    TTrelbo trelbo;
    std::string error;
    EXPECT_FALSE(trelbo.Load(c.path, error)) << c.path;
    EXPECT_FALSE(trelbo.Loaded()) << c.path;
    ASSERT_EQ(log.lines.size(), 1u) << c.path;
    // rfind with position 0 matches only at the start, so 0 means the line begins with the
    // expected prefix.
    EXPECT_EQ(log.lines[0].rfind(c.log, 0), 0u) << log.lines[0];
    EXPECT_EQ(error.rfind(c.errorPrefix, 0), 0u) << error;
    EXPECT_TRUE(error.ends_with(kCannotGoOn)) << error;

    // An unloaded binding answers every call with a failure.
    uint32_t label[2] = {};
    uint16_t code = 0, length = 0;
    EXPECT_EQ(trelbo.JournalCreate(nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(trelbo.JournalOpen(nullptr), -1);
    EXPECT_EQ(trelbo.JournalReadFirst(label, &code, nullptr, &length), -1);
    EXPECT_EQ(trelbo.JournalReadNext(label, &code, nullptr, &length), -1);
    EXPECT_EQ(trelbo.JournalWrite(label, 0, nullptr, 0, nullptr), -1);
    trelbo.JournalClose();
  }
}

TEST(TTrelbo, AttachNeedsAllSevenFunctions) {
  TTrelbo::TEntryPoints f;
  f.Create = [](uint8_t**, uint16_t*, uint32_t, int16_t*) { return int32_t(0); };
  f.Open = [](TTrelbo::FilterFn, int16_t*) { return int32_t(0); };
  f.Close = [] {};
  f.ReadFirst = [](uint32_t*, uint16_t*, uint8_t*, uint16_t* length) {
    *length = 0;
    return int32_t(-1);
  };
  f.ReadNext = f.ReadFirst;
  f.Write = [](uint32_t*, uint32_t, const uint8_t*, uint32_t, int16_t*) { return int32_t(0); };
  TTrelbo trelbo;
  // With Destroy unset, Attach fails and leaves the binding unloaded; once all seven are set,
  // calls go to the table, so JournalOpen returns the stub's 0.
  EXPECT_FALSE(trelbo.Attach(f));  // no Destroy
  EXPECT_FALSE(trelbo.Loaded());
  f.Destroy = [] {};
  EXPECT_TRUE(trelbo.Attach(f));
  EXPECT_TRUE(trelbo.Loaded());
  EXPECT_EQ(trelbo.JournalOpen(nullptr), 0);
}

}  // namespace
}  // namespace kalmet
