// The journal workbook writer on decoded journals: the input is a version-2 journal image
// (as journal_v2_program.h describes it; bits 6-7 of the first byte choose the journal
// view: all rows, events or stops, newest or oldest first), decoded with the shipped
// dictionaries, built into the journal view's rows and written as a workbook to a
// temporary file. An export error (TExportError) is an answer; anything else is a bug.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "journal/journal_rows.h"
#include "journal_v2_program.h"
#include "output/output_file.h"
#include "output/workbook_export.h"

using namespace kalmet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::JournalV2Program program;
  static const std::string file =
      (std::filesystem::temp_directory_path() /
       ("kalmet_journal_workbook_fuzz_" + std::to_string(getpid()) + ".xlsx"))
          .string();
  if (size == 0) return 0;
  SessionContext ctx;
  program.Parse(ctx, data, size);
  BuildJournal(ctx);

  const unsigned view = data[0] >> 6;
  const TJournalMode mode = view == 1   ? TJournalMode::kEvents
                            : view == 2 ? TJournalMode::kStops
                                        : TJournalMode::kAll;
  const TJournalOrder order = view == 3 ? TJournalOrder::kOldestFirst : TJournalOrder::kNewestFirst;
  TJournalRows rows;
  rows.Build(ctx, mode, order, "", "");
  try {
    const TExportResult result =
        TWorkbookExport::Journal(TJournalRowsSheet(rows), {"Южное", "12", "1043"}, file);
    if (result.rows < 1) std::abort();  // the header rows are always written
  } catch (const TExportError&) {
  }
  std::remove(file.c_str());
  return 0;
}
