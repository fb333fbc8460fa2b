// The protocol-2 parser and decoder on arbitrary journal images (the input as
// journal_v2_program.h describes it) with the shipped dictionaries.
#include "journal_v2_program.h"

using namespace kalmet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kalmet::fuzz::JournalV2Program program;
  if (size == 0) return 0;
  SessionContext ctx;
  program.Parse(ctx, data, size);

  // Touch everything the views would read.
  for (int i = 0; i < program.parser->UnpackedCount(); ++i) (void)program.parser->UnpackedRow(i);
  for (int i = 0; i < program.parser->WrapCount(); ++i) (void)program.parser->WrapRow(i);
  for (int i = 0; i < ctx.Journal.Count(); ++i) {
    const TEventData* e = ctx.Journal.GetEvent(i);
    for (int k = 0; e->ExData && k < e->ExData->Count(); ++k)
      (void)e->ExData->Object(k)->DisplayText();
  }
  return 0;
}
