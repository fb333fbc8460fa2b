// The journal decoders of protocol versions 0 and 1, the trace journal and the graph
// loaders, fed through their parsers with the shipped dictionaries, then the graph pages
// filled from what they loaded. Input: one byte choosing the parser (bit 0), the variables
// read twice (bits 1 to 4) and the set of variables (bits 5 to 7: 0 the journals, others
// graph variables), then up to four variables, each a 16-bit length (low byte first) and
// its bytes. Graph variables get a quality, a read-out time and an array index made from
// their length, so that the loaders' windows and the start table's indexes vary.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "dictionaries/dictionaries.h"
#include "graphs/graph_pages.h"
#include "parsers/parser_ver0.h"
#include "parsers/parser_ver1.h"
#include "session/delphi_text.h"
#include "session/session_context.h"

namespace {

struct Engine {
  kalmet::SessionContext start;
  kalmet::TDictionaries dicts;
  std::unique_ptr<kalmet::TParserVer0> parser0;
  std::unique_ptr<kalmet::TParserVer1> parser1;

  Engine() {
    start.SetProgramFolder(KALMET_PROGRAM_DIR);
    if (!kalmet::LoadDictionaries(start, dicts)) __builtin_trap();
    parser0 = std::make_unique<kalmet::TParserVer0>(dicts);
    parser1 = std::make_unique<kalmet::TParserVer1>(dicts);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  if (size < 1) return 0;
  const bool version1 = (data[0] & 1) != 0;
  static const int32_t kIds[8][2][4] = {
      {{1014, 1015, 1016, 1024}, {10370, 10371, 9995, 9991}},
      {{9908, 9920, 9900, 9976}, {10356, 10363, 10364, 10432}},
      {{9906, 9922, 9903, 9910}, {16300, 10435, 10361, 10437}},
      {{9978, 9978, 9920, 9920}, {10432, 10433, 10432, 10433}},
      {{9900, 9901, 9902, 9903}, {10363, 10364, 10365, 10366}},
      {{9908, 9906, 9910, 9976}, {10353, 10359, 10362, 16304}},
      {{9920, 9922, 9908, 1014}, {10370, 10356, 10432, 10363}},
      {{1014, 9908, 1016, 9900}, {10370, 16301, 16302, 16303}},
  };
  const int set = data[0] >> 5;
  const int32_t* ids = kIds[set][version1 ? 1 : 0];

  kalmet::SessionContext ctx;
  kalmet::AttachDictionaries(ctx, engine.dicts);
  size_t pos = 1;
  for (int n = 0; n < 4 && pos < size; ++n) {
    size_t len = data[pos];
    if (pos + 1 < size) len |= static_cast<size_t>(data[pos + 1]) << 8;
    pos += 2;
    if (pos > size) pos = size;
    if (len > size - pos) len = size - pos;
    auto value = std::make_unique<kalmet::TInputData>();
    // Bit n + 1 of the first byte puts the variable in a second time (an array element).
    value->Id = ids[n];
    value->Data.assign(data + pos, data + pos + len);
    if (set != 0) {
      // Read-outs across a day and its midnight, start records -1 to 12.
      value->Quality = len % 11 == 10 ? 0 : 1;
      value->Time = 45356.0 + double(len % 1500) / 1440.0;
      value->ArrayIndex = int32_t(len % 14) - 1;
    }
    if ((data[0] >> (n + 1)) & 1) {
      auto twin = std::make_unique<kalmet::TInputData>(*value);
      twin->ArrayIndex = 1;
      ctx.slInputData.Add(std::move(twin));
    }
    ctx.slInputData.Add(std::move(value));
    pos += len;
  }
  if (version1) {
    engine.parser1->Parsing(ctx);
  } else {
    engine.parser0->Parsing(ctx);
  }
  // The journal and the samples as the session pipeline hands them to the graph pages.
  ctx.slGraph.Sort();
  ctx.iVersionMajor = version1 ? 2 : 0;
  ctx.iProtocol = version1 ? 1 : 0;
  for (auto page : {kalmet::graphs::TGraphPage::Five, kalmet::graphs::TGraphPage::Archive,
                    kalmet::graphs::TGraphPage::Hour, kalmet::graphs::TGraphPage::Start}) {
    kalmet::graphs::TPageFillOptions options;
    options.StartRecord = (data[0] >> 1) & 15;
    (void)kalmet::graphs::FillGraphPage(ctx, engine.dicts, page, options);
  }
  // The millisecond shift keeps every journal key distinct and the collection sorted.
  for (int i = 1; i < ctx.Journal.Count(); ++i) {
    if (kalmet::CompareText(ctx.Journal.GetKey(i - 1).Text(), ctx.Journal.GetKey(i).Text()) >= 0) {
      __builtin_trap();
    }
  }
  return 0;
}
