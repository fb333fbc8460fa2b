#include "output/workbook_writer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>

#include "session/delphi_text.h"
#include "session/file_log.h"

namespace kalmet {
namespace {

// The spreadsheet's default palette, entries 1 to 56.
constexpr uint32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// A cell holds at most 32,767 characters; a longer text is cut (at a character boundary,
// counting bytes, which is never fewer).
constexpr size_t kMaxCellText = 32767;

std::string CellText(std::string_view text) {
  if (text.size() <= kMaxCellText) return std::string(text);
  size_t n = kMaxCellText;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n));
}

// A number as the "General" format shows it under Russian settings (for the width).
std::string GeneralText(double value) {
  std::string s = Format("%.10G", value);
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

std::string WriteCause(lxw_error error, int savedErrno) {
  switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
      return "Недостаточно памяти";
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
      return savedErrno ? WriteErrorCause(savedErrno) : "Файл не создан";
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_READING_TMPFILE:
      return savedErrno == ENOSPC || savedErrno == EDQUOT || savedErrno == EIO
                 ? WriteErrorCause(savedErrno)
                 : "Ошибка записи книги";
    default:
      return std::string("Ошибка записи книги: ") + lxw_strerror(error);
  }
}

// libxlsxwriter prints its own failures on standard error ("[ERROR]..."); the export
// reports them once, in Russian. While the library writes, standard error goes to a
// memory file, and what the library said goes to the program's log afterwards.
class TLibraryMuted {
 public:
  TLibraryMuted() {
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    said_ = ::memfd_create("libxlsxwriter", MFD_CLOEXEC);
    if (saved_ >= 0 && said_ >= 0) ::dup2(said_, STDERR_FILENO);
  }
  ~TLibraryMuted() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
    if (said_ < 0) return;
    char text[4096];
    const ssize_t n = ::pread(said_, text, sizeof text, 0);
    ::close(said_);
    std::string line;
    for (ssize_t i = 0; i < n; ++i) {
      if (text[i] != '\n') line += text[i];
      if (text[i] == '\n' || i + 1 == n) {
        if (!line.empty()) WriteLog("[TWorkbookWriter] libxlsxwriter: " + line);
        line.clear();
      }
    }
  }
  TLibraryMuted(const TLibraryMuted&) = delete;
  TLibraryMuted& operator=(const TLibraryMuted&) = delete;

 private:
  int saved_ = -1;
  int said_ = -1;
};

// A worksheet name: at most 31 characters, none of "[]:*?/\\".
std::string SheetName(const std::string& name) {
  std::string clean;
  size_t chars = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // Characters are counted at their first byte; a 32nd ends the name.
    if ((c & 0xC0) != 0x80 && ++chars > 31) break;
    clean += std::string_view("[]:*?/\\").find(name[i]) == std::string_view::npos ? name[i] : '_';
  }
  return clean.empty() ? std::string("Лист") : clean;
}

}  // namespace

uint32_t PaletteRgb(int index) {
  return index >= 1 && index <= 56 ? kPalette[index - 1] : 0;
}

TWorkbookWriter::TWorkbookWriter(std::string fileName, const std::string& firstSheet)
    : fileName_(std::move(fileName)), file_(fileName_) {
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  workbook_ = workbook_new_opt(file_.TempName().c_str(), &options);
  if (!workbook_) Fail("Недостаточно памяти");
  sheet_ = workbook_add_worksheet(workbook_, SheetName(firstSheet).c_str());
  if (!sheet_) Fail("Недостаточно памяти");
}

TWorkbookWriter::~TWorkbookWriter() {
  // A workbook not written (a failure or a stop) is freed without assembling it; the
  // output file then removes its temporary file.
  if (workbook_) lxw_workbook_free(workbook_);
}

void TWorkbookWriter::Fail(const std::string& cause) {
  file_.Fail(cause);
}

void TWorkbookWriter::Check(int error, const char* what) {
  if (error != LXW_NO_ERROR) Fail(std::string(what) + ": " + lxw_strerror(lxw_error(error)));
}

lxw_format* TWorkbookWriter::Format(const TCellStyle& style) {
  auto it = formats_.find(style);
  if (it != formats_.end()) return it->second;
  lxw_format* f = workbook_add_format(workbook_);
  if (!f) Fail("Недостаточно памяти");
  format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  if (style.align == THorizontal::kCentre) format_set_align(f, LXW_ALIGN_CENTER);
  if (style.align == THorizontal::kRight) format_set_align(f, LXW_ALIGN_RIGHT);
  if (style.bold) format_set_bold(f);
  if (style.font != kPaletteNone) format_set_font_color(f, PaletteRgb(style.font));
  if (style.fill != kPaletteNone) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_bg_color(f, PaletteRgb(style.fill));
  }
  if (style.border) format_set_border(f, LXW_BORDER_THIN);
  if (style.dateTime) format_set_num_format(f, "dd.mm.yyyy hh:mm:ss");
  formats_.emplace(style, f);
  return f;
}

void TWorkbookWriter::AddSheet(const std::string& name) {
  sheet_ = workbook_add_worksheet(workbook_, SheetName(name).c_str());
  if (!sheet_) Fail("Недостаточно памяти");
  widths_ = TColumnWidths();
}

void TWorkbookWriter::SetLandscape() {
  worksheet_set_landscape(sheet_);
}

void TWorkbookWriter::FreezePanes(int rows, int columns) {
  worksheet_freeze_panes(sheet_, static_cast<lxw_row_t>(rows), static_cast<lxw_col_t>(columns));
}

void TWorkbookWriter::SetRowStyle(int row, const TCellStyle& style) {
  Check(
      worksheet_set_row(sheet_, static_cast<lxw_row_t>(row - 1), LXW_DEF_ROW_HEIGHT, Format(style)),
      "Строка");
}

bool TWorkbookWriter::Text(int row, int column, std::string_view text, const TCellStyle& style) {
  if (row < 1 || static_cast<uint32_t>(row) > kMaxRows) return false;
  const std::string s = CellText(text);
  Check(s.empty() ? worksheet_write_blank(sheet_, row - 1, column - 1, Format(style))
                  : worksheet_write_string(sheet_, row - 1, column - 1, s.c_str(), Format(style)),
        "Ячейка");
  widths_.Fit(column - 1, s, style.bold);
  return true;
}

bool TWorkbookWriter::Number(int row, int column, double value, const TCellStyle& style,
                             std::string_view shown) {
  if (row < 1 || static_cast<uint32_t>(row) > kMaxRows) return false;
  Check(worksheet_write_number(sheet_, row - 1, column - 1, value, Format(style)), "Ячейка");
  if (shown.empty()) {
    widths_.Fit(column - 1, GeneralText(value), style.bold);
  } else {
    widths_.Fit(column - 1, shown, style.bold);
  }
  return true;
}

bool TWorkbookWriter::Date(int row, int column, double days, const TCellStyle& style,
                           std::string_view shown) {
  if (row < 1 || static_cast<uint32_t>(row) > kMaxRows) return false;
  Check(worksheet_write_number(sheet_, row - 1, column - 1, days, Format(style)), "Ячейка");
  widths_.Fit(column - 1, shown, style.bold);
  return true;
}

bool TWorkbookWriter::Blank(int row, int column, const TCellStyle& style) {
  if (row < 1 || static_cast<uint32_t>(row) > kMaxRows) return false;
  Check(worksheet_write_blank(sheet_, row - 1, column - 1, Format(style)), "Ячейка");
  return true;
}

bool TWorkbookWriter::Merge(int row, int first, int last, std::string_view text,
                            const TCellStyle& style) {
  if (row < 1 || static_cast<uint32_t>(row) > kMaxRows) return false;
  if (last <= first) return Text(row, first, text, style);
  const std::string s = CellText(text);
  // Merged cells show the first cell's text and format only, so the others are left
  // without cells of their own (a long journal writes a fraction of the cells); a merge
  // without a format writes none.
  Check(worksheet_merge_range(sheet_, row - 1, first - 1, row - 1, last - 1, s.c_str(), nullptr),
        "Объединение ячеек");
  Check(worksheet_write_string(sheet_, row - 1, first - 1, s.c_str(), Format(style)), "Ячейка");
  return true;
}

void TWorkbookWriter::AutoFit(int extraColumn, double extra) {
  for (int c = 0; c < widths_.Count(); ++c) {
    if (!widths_.Used(c) && c + 1 != extraColumn) continue;
    double w = widths_.Used(c) ? widths_.Width(c) : LXW_DEF_COL_WIDTH;
    if (c + 1 == extraColumn) w += extra;
    if (w > TColumnWidths::kMaxWidth) w = TColumnWidths::kMaxWidth;
    Check(worksheet_set_column(sheet_, c, c, w, nullptr), "Ширина столбца");
  }
}

void TWorkbookWriter::Close(const std::function<bool()>& waiting) {
  lxw_error e = LXW_NO_ERROR;
  int savedErrno = 0;
  const auto close = [this, &e, &savedErrno] {
    errno = 0;
    e = workbook_close(workbook_);
    savedErrno = errno;
  };
  bool stop = false;
  {
    const TLibraryMuted muted;
    if (!waiting) {
      close();
    } else {
      // The library assembles and compresses the whole file in one call, seconds for a
      // long journal: it runs on a thread of its own while this one keeps calling
      // `waiting` (a window repaints). A stop asked meanwhile takes effect once the
      // library is done: the file is then discarded.
      std::future<void> done = std::async(std::launch::async, close);
      do {
        if (!waiting()) stop = true;
      } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
      done.get();
    }
  }
  workbook_ = nullptr;
  if (stop) throw TOutputCancelled();
  if (e != LXW_NO_ERROR) Fail(WriteCause(e, savedErrno));
  file_.Commit();
}

}  // namespace kalmet
