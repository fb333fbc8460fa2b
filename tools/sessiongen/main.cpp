// kalmet-sessiongen: writes a simulated controller session (".xml", ".Z4K" or ".Z5K")
// of a pump station, the same bytes for the same seed, and optionally the facts that
// the viewer should show for it.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "session_encoder.h"
#include "session_writers.h"
#include "story.h"

using namespace kalmet::sessiongen;

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "usage: kalmet-sessiongen --protocol 0|1|2 --kind xml|z4k|z5k [--seed N] [--events N]\n"
    "         [--graph-points N] [--starts N] [--alarms N] [--slices N] [--archive-chunk N]\n"
    "         [--label-start N] [--readout N] [--facts FILE] -o FILE\n"
    "  --events N        journal events (default 200)\n"
    "  --graph-points N  archive graph moments, 10 minutes apart (default 144)\n"
    "  --starts N        start-up curves, at most 12 (default 3)\n"
    "  --alarms N        alarm log records of protocol 1 (default 6; at most the trips)\n"
    "  --slices N        measurement slices of a .Z5K file, 1 minute apart (default 60)\n"
    "  --archive-chunk N archive graph records per value element (default 48)\n"
    "  --label-start N   first record number of the protocol-2 journal (default from the seed)\n"
    "  --readout N       read-out moment, seconds since 1970-01-01 (default from the seed)\n"
    "  --facts FILE      also write what the viewer should show, as JSON\n"
    "  --help            this text\n";

// Accepts only a whole decimal number inside [lo, hi]. The empty check is needed because strtoll
// would read "" as 0 with end at the terminator. Trailing text ("12x"), overflow (errno set) or a
// value out of range (13 for --starts) are rejected, and *out is left unchanged.
bool ParseNumber(const std::string& text, long long lo, long long hi, long long* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Creates or truncates the file in binary mode, so bytes are written with no newline translation.
// The stream state is read after close, so a failed open, write or final flush each give false.
bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  // Help wherever it is asked for, before anything else is checked.
  for (int i = 1; i < argc; ++i) {
    // Every argument is scanned, values included, so "-o --help" still prints help.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return kExitOk;
    }
  }
  std::map<std::string, std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Each option must be followed by its value, and a value starting with "--" is taken as that
    // value. A bare word, or an option given as the last argument, is rejected. "-o" is stored
    // under "output", so "-o a --output b" counts as given twice.
    if ((a == "-o" || (a.size() > 2 && a.rfind("--", 0) == 0)) && i + 1 < argc) {
      const std::string name = a == "-o" ? "output" : a.substr(2);
      if (args.count(name)) {
        std::cerr << "kalmet-sessiongen: --" << name << " given twice\n";
        return kExitUsage;
      }
      args[name] = argv[++i];
    } else {
      std::cerr << "kalmet-sessiongen: unexpected argument " << a << "\n" << kUsage;
      return kExitUsage;
    }
  }
  // Allowed range for each numeric option. Any name not listed here, other than kind, output and
  // facts, is unknown. --archive-chunk must be at least 1, and label-start and readout must fit in
  // 32 bits.
  static const std::map<std::string, std::pair<long long, long long>> kNumbers = {
      {"protocol", {0, 2}},
      {"seed", {0, LLONG_MAX}},
      {"events", {0, 10000000}},
      {"graph-points", {0, 10000000}},
      {"starts", {0, 12}},
      {"alarms", {0, 1000}},
      {"slices", {0, 10000000}},
      {"archive-chunk", {1, 6553}},
      {"label-start", {0, 0xFFFFFFFFll}},
      {"readout", {0, 0xFFFFFFFFll}}};
  // Holds only the options that were given, so take leaves the option structs' defaults in place
  // for the rest.
  std::map<std::string, long long> n;
  for (const auto& [name, value] : args) {
    if (name == "kind" || name == "output" || name == "facts") continue;
    const auto range = kNumbers.find(name);
    if (range == kNumbers.end()) {
      std::cerr << "kalmet-sessiongen: unknown option --" << name << "\n" << kUsage;
      return kExitUsage;
    }
    if (!ParseNumber(value, range->second.first, range->second.second, &n[name])) {
      std::cerr << "kalmet-sessiongen: --" << name << " needs a number from " << range->second.first
                << " to " << range->second.second << "\n";
      return kExitUsage;
    }
  }
  static const std::map<std::string, TFileKind> kKinds = {
      {"xml", TFileKind::kXml}, {"z4k", TFileKind::kZ4K}, {"z5k", TFileKind::kZ5K}};
  // protocol, kind and output are required, and kind must be one of the three lowercase names; if
  // any check fails, only the usage text is printed.
  if (!args.count("protocol") || !args.count("kind") || !args.count("output") ||
      !kKinds.count(args["kind"])) {
    std::cerr << kUsage;
    return kExitUsage;
  }

  TStoryOptions story;
  // Converts the parsed value to the field's own type, and assigns it only when the option was
  // given.
  const auto take = [&](const char* name, auto& field) {
    if (n.count(name)) field = static_cast<std::remove_reference_t<decltype(field)>>(n[name]);
  };
  take("seed", story.seed);
  take("events", story.events);
  take("graph-points", story.graphPoints);
  take("starts", story.starts);
  take("alarms", story.alarms);
  take("slices", story.slices);
  take("readout", story.readout);
  TEncodeOptions encode;
  encode.protocol = int(n["protocol"]);
  // at() cannot throw here because the kind was checked against kKinds above.
  encode.kind = kKinds.at(args["kind"]);
  take("archive-chunk", encode.archiveChunk);
  take("label-start", encode.labelStart);

  // Any std::exception from building the story, encoding or writing ends with exit code 1 and its
  // message.
  try {
    const TStory model(story);
    TSessionFacts facts;
    const TSessionContent content = EncodeSession(model, encode, &facts);
    if (!WriteFile(args["output"], WriteSession(content, encode.kind))) {
      std::cerr << "kalmet-sessiongen: cannot write " << args["output"] << ": "
                << std::strerror(errno) << "\n";
      return kExitFailed;
    }
    // The session file is written before the facts, so a facts write failure still leaves the
    // session file on disk.
    if (args.count("facts") && !WriteFile(args["facts"], facts.Json())) {
      std::cerr << "kalmet-sessiongen: cannot write " << args["facts"] << "\n";
      return kExitFailed;
    }
  } catch (const std::exception& e) {
    std::cerr << "kalmet-sessiongen: " << e.what() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}
