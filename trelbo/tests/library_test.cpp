// libtrelbo.so from the program folder, loaded with dlopen and driven through
// its exported C functions only.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "journal_fixture.h"
#include "trelbo.h"

namespace kalmet::trelbo::testing {
namespace {

// KALMET_PROGRAM_DIR from the environment when it is set and not empty, otherwise the folder built
// in under that name.
std::string libraryPath() {
  const char* dir = std::getenv("KALMET_PROGRAM_DIR");
  return std::string(dir && *dir ? dir : KALMET_PROGRAM_DIR) + "/libtrelbo.so";
}

// Pointer types come from the declarations in trelbo.h, so each dlsym result is cast to the
// matching signature.
struct Api {
  decltype(&::Create) create;
  decltype(&::Open) open;
  decltype(&::Close) close;
  decltype(&::ReadFirst) readFirst;
  decltype(&::ReadNext) readNext;
  decltype(&::Write) write;
  decltype(&::Destroy) destroy;
};

// One loaded library serves every test of the suite. SetUp closes any reading that an earlier test
// left open, so each test starts from Open.
class TrelboLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // RTLD_NOW resolves every symbol at load time, so a missing reference fails here and not on
    // some later call; RTLD_LOCAL keeps the library's symbols away from later loads.
    handle_ = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    auto sym = [](const char* name) {
      void* p = dlsym(handle_, name);
      // EXPECT rather than ASSERT reports every missing name, not only the first.
      EXPECT_NE(p, nullptr) << name;
      return p;
    };
    api_.create = reinterpret_cast<decltype(api_.create)>(sym("Create"));
    api_.open = reinterpret_cast<decltype(api_.open)>(sym("Open"));
    api_.close = reinterpret_cast<decltype(api_.close)>(sym("Close"));
    api_.readFirst = reinterpret_cast<decltype(api_.readFirst)>(sym("ReadFirst"));
    api_.readNext = reinterpret_cast<decltype(api_.readNext)>(sym("ReadNext"));
    api_.write = reinterpret_cast<decltype(api_.write)>(sym("Write"));
    api_.destroy = reinterpret_cast<decltype(api_.destroy)>(sym("Destroy"));
  }
  static void TearDownTestSuite() {
    if (!handle_) return;
    // Destroy runs while the library is still loaded.
    api_.destroy();
    dlclose(handle_);
    handle_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(handle_, nullptr);
    api_.close();
  }

  // Create from the image cut into blocks of `blockSize` bytes.
  int32_t create(const std::vector<uint8_t>& image, size_t blockSize, int16_t* error) {
    // Blocks and lengths stay in members until the next create, and the library copies their bytes
    // into its own image.
    blocks_.clear();
    for (size_t at = 0; at < image.size(); at += blockSize) {
      blocks_.emplace_back(image.begin() + at,
                           image.begin() + std::min(image.size(), at + blockSize));
    }
    std::vector<uint8_t*> pointers;
    lengths_.clear();
    for (auto& b : blocks_) {
      pointers.push_back(b.data());
      // A blockSize of up to 65535 fits the 16-bit lengths.
      lengths_.push_back(uint16_t(b.size()));
    }
    return api_.create(pointers.data(), lengths_.data(), uint32_t(blocks_.size()), error);
  }
  // Reads every record from a fresh Open with the given filter, then closes.
  std::vector<Record> readAllOpen(TrelboFilter filter = nullptr) {
    int16_t error = 99;
    EXPECT_EQ(api_.open(filter, &error), TRELBO_OK);
    EXPECT_EQ(error, TRELBO_ERROR_NONE);
    std::vector<Record> records = readAll(api_.readFirst, api_.readNext);
    api_.close();
    return records;
  }

  static inline void* handle_ = nullptr;
  static inline Api api_{};
  std::vector<std::vector<uint8_t>> blocks_;
  std::vector<uint16_t> lengths_;
};

TEST_F(TrelboLibrary, ExportsExactlyTheSevenFunctions) {
  // nm -D --defined-only lists the dynamic symbols the library defines; stderr is discarded.
  const std::string command = "nm -D --defined-only '" + libraryPath() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    char kind[8], name[400];
    // Each line holds an address, a type letter and a name; the address is skipped.
    if (std::sscanf(line, "%*s %7s %399s", kind, name) == 2) names.insert(name);
  }
  const int status = pclose(pipe);
  // A failed nm with no output means the tool is missing, not that the library exports nothing.
  if (status != 0 && names.empty()) GTEST_SKIP() << "nm is not available";
  EXPECT_EQ(names, (std::set<std::string>{"Close", "Create", "Destroy", "Open", "ReadFirst",
                                          "ReadNext", "Write"}));
}

TEST_F(TrelboLibrary, ReadsAnImageSplitAcrossBlocks) {
  ImageBuilder image(4 + 16 * 300);
  std::vector<Record> written;
  for (uint32_t i = 0; i < 60; ++i) {
    // Lengths (i × 13) mod 70 give records of 0 to 69 bytes, one to six cells each.
    written.push_back(makeRecord(70000 + i * 5, (i * 13) % 70));
    append(image, written.back());
  }
  int16_t error = 99;
  ASSERT_EQ(create(image.bytes(), 37, &error), TRELBO_OK);  // 130 blocks, cells cut anywhere
  EXPECT_EQ(error, TRELBO_ERROR_NONE);
  // Newest first, the order that ReadFirst and ReadNext give.
  EXPECT_EQ(readAllOpen(), newestFirst(written));
}

TEST_F(TrelboLibrary, OnlyTheLowByteOfTheBlockCountCounts) {
  // 257 blocks: the library takes one, 16 bytes that hold no cell.
  ImageBuilder image(4 + 16 * 256);
  append(image, makeRecord(1, 1));
  int16_t error = 99;
  ASSERT_EQ(create(image.bytes(), 16, &error), TRELBO_OK);
  ASSERT_EQ(blocks_.size(), 257u);
  EXPECT_TRUE(readAllOpen().empty());
  // A single block holds the whole image, so the record is found.
  ASSERT_EQ(create(image.bytes(), 65535, &error), TRELBO_OK);
  EXPECT_EQ(readAllOpen().size(), 1u);
}

uint8_t onlyCode0x101(uint32_t, uint16_t code) {
  // A nonzero result keeps the record.
  return code == 0x101;
}

TEST_F(TrelboLibrary, FilterAndSmallBuffer) {
  ImageBuilder image(4 + 16 * 60);
  std::vector<Record> written;
  for (uint32_t i = 0; i < 14; ++i) {
    written.push_back(makeRecord(i, 20));
    append(image, written.back());
  }
  // A null error pointer is accepted.
  ASSERT_EQ(create(image.bytes(), 65535, nullptr), TRELBO_OK);
  std::vector<Record> expected;
  for (const Record& r : newestFirst(written)) {
    if (r.code == 0x101) expected.push_back(r);
  }
  EXPECT_EQ(readAllOpen(onlyCode0x101), expected);

  ASSERT_EQ(api_.open(nullptr, nullptr), TRELBO_OK);
  uint32_t label[2];
  // The newest record has 20 bytes, and 19 bytes of room are too few.
  uint16_t code, length = 19;
  uint8_t buffer[20];
  EXPECT_EQ(api_.readFirst(label, &code, buffer, &length), TRELBO_FAILED);
  // On failure the capacity stays in length.
  EXPECT_EQ(length, 19);
  api_.close();
}

TEST_F(TrelboLibrary, BadCallSequences) {
  uint32_t label[2];
  uint16_t code, length = 8;
  uint8_t buffer[8];
  int16_t error = 0;
  // With no blocks create succeeds and the image is empty.
  ASSERT_EQ(create({}, 1, &error), TRELBO_OK);                              // count 0
  EXPECT_EQ(api_.readFirst(label, &code, buffer, &length), TRELBO_FAILED);  // before Open
  EXPECT_EQ(length, 8);
  // There are no cells to write into.
  EXPECT_EQ(api_.write(label, 1, buffer, 1, &error), TRELBO_FAILED);
  EXPECT_EQ(error, TRELBO_ERROR_OUTSIDE_IMAGE);
  uint16_t lengths[1] = {8};
  error = 0;
  // A nonzero count with either array null fails as out of memory.
  EXPECT_EQ(api_.create(nullptr, lengths, 1, &error), TRELBO_FAILED);
  EXPECT_EQ(error, TRELBO_ERROR_NO_MEMORY);
  uint8_t* blocks[1] = {buffer};
  error = 0;
  EXPECT_EQ(api_.create(blocks, nullptr, 1, &error), TRELBO_FAILED);
  EXPECT_EQ(error, TRELBO_ERROR_NO_MEMORY);

  ImageBuilder image(4 + 16 * 8);
  append(image, makeRecord(3, 3));
  ASSERT_EQ(create(image.bytes(), 65535, &error), TRELBO_OK);
  ASSERT_EQ(api_.open(nullptr, &error), TRELBO_OK);
  // The second open succeeds and reports that reading is already open.
  EXPECT_EQ(api_.open(nullptr, &error), TRELBO_OK);
  EXPECT_EQ(error, TRELBO_ERROR_ALREADY_OPEN);
  ASSERT_EQ(create(image.bytes(), 65535, &error), TRELBO_OK);  // Create twice: reading ends
  // create closed reading, so readNext fails and leaves length untouched.
  EXPECT_EQ(api_.readNext(label, &code, buffer, &length), TRELBO_FAILED);
  EXPECT_EQ(length, 8);
  api_.close();
  // Closing twice in a row is allowed.
  api_.close();
  // TearDownTestSuite calls Destroy once more.
  api_.destroy();
}

TEST_F(TrelboLibrary, WriteThenReadBack) {
  std::vector<uint8_t> bytes(4 + 16 * 100);
  // All cells are zero, so whether create accepts the header or formats the image, the journal
  // starts with no records.
  bytes[0] = bytes[3] = 1;
  int16_t error = 99;
  ASSERT_EQ(create(bytes, 65535, &error), TRELBO_OK);
  std::vector<Record> written;
  // The wall clock the library stamps with: time() reads a coarser clock that may still show
  // the previous second just after the library's stamp.
  const auto now = [] {
    using namespace std::chrono;
    return uint32_t(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
  };
  const uint32_t before = now();
  // Lengths at the edges of one, two and three cells (4/5, 18/19), plus an empty record and a long
  // one.
  for (uint32_t length : {0u, 4u, 5u, 18u, 19u, 300u}) {
    std::vector<uint8_t> data = dataOf(length, length);
    uint32_t label[2] = {};
    error = 99;
    // Each code carries its own length, 0x200 + length.
    ASSERT_EQ(api_.write(label, 0x200 + length, data.data(), length, &error), TRELBO_OK);
    EXPECT_EQ(error, TRELBO_ERROR_NONE);
    written.push_back({{label[0], label[1]}, uint16_t(0x200 + length), data});
  }
  const uint32_t after = now();
  for (size_t i = 0; i < written.size(); ++i) {
    // The high half is the calendar second of the write.
    EXPECT_GE(written[i].label.high, before);
    EXPECT_LE(written[i].label.high, after);
    // The counter starts at 1 in an empty journal and never goes back.
    EXPECT_GE(written[i].label.low, i == 0 ? 1u : written[i - 1].label.low);
  }
  EXPECT_EQ(readAllOpen(), newestFirst(written));
}

}  // namespace
}  // namespace kalmet::trelbo::testing
