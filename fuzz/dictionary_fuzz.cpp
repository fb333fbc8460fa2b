// The dictionary loaders on files a user edited: the first byte chooses one of the
// start-up dictionaries (variables, controller events, formats, events, custom graphs),
// the rest of the input replaces that file in a copy of the shipped dictionary folder,
// and the whole set is loaded as at start-up. A rejected file is an answer (logged and
// reported); a crash, a hang or undefined behaviour is a bug.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dictionaries/dictionaries.h"
#include "session/session_context.h"

namespace {

using namespace kalmet;
namespace fs = std::filesystem;

const char* const kFiles[] = {kVariablesFile, kKsuEventsFile, kVocFormatFile, kVocEventFile,
                              kCustomGraphFile};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  if (!out) std::abort();
}

// A program folder of its own holding a copy of the shipped dictionaries; the shipped
// bytes of every start-up file are kept to put each back after an input.
struct Folder {
  fs::path program;
  std::vector<std::vector<uint8_t>> shipped;

  Folder() {
    program = fs::temp_directory_path() / ("kalmet_dictionary_fuzz_" + std::to_string(getpid()));
    fs::remove_all(program);
    fs::create_directories(program);
    fs::copy(fs::path(KALMET_PROGRAM_DIR) / "Dictionary", program / "Dictionary",
             fs::copy_options::recursive);
    for (const char* name : kFiles) {
      std::ifstream in(program / "Dictionary" / name, std::ios::binary);
      shipped.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (shipped.back().empty()) std::abort();
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(
          fs::temp_directory_path() / ("kalmet_dictionary_fuzz_" + std::to_string(getpid())), ec);
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  if (size == 0) return 0;
  const size_t chosen = data[0] % kFileCount;
  const fs::path path = folder.program / "Dictionary" / kFiles[chosen];
  WriteFile(path, data + 1, size - 1);

  SessionContext ctx;
  ctx.SetProgramFolder(folder.program.string() + "/");
  ctx.Host.ReportToUser = [](const std::string&, const std::string&) {};
  TDictionaries dicts;
  (void)LoadDictionaries(ctx, dicts);
  AttachDictionaries(ctx, dicts);

  const std::vector<uint8_t>& shipped = folder.shipped[chosen];
  WriteFile(path, shipped.data(), shipped.size());
  return 0;
}
