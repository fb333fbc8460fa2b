/*
 * Lays a setup grid out as fixed-width text and pages it. The constructor does all the text work
 * once: the header and column-title strings, one padded line per chosen grid row, then each line
 * split into pieces that fit the printable width in Courier characters. Paging follows from that
 * printed list: LinesPerPage comes from the height below the header band, PageCount rounds up, and
 * PaintPage draws the header, the title and its slice of lines. Widths count UTF-8 characters, not
 * bytes.
 */
#include "setup_report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace kalmet::output {
namespace {

// The band holds the header at y 2 and the title at y 19; report lines start below it.
constexpr double kHeaderHeight = 51;  // 13.5 mm
constexpr double kLineHeight = 15;

// Courier New 10 (13.3 pixels at 96 an inch).
QFont CourierFont(bool bold, int pixels = 13) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "Ток", six bytes, counts
// 3.
size_t Characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// Splits a UTF-8 text into pieces of at most `width` characters.
std::vector<std::string> Wrap(const std::string& s, size_t width) {
  std::vector<std::string> out;
  std::string piece;
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // A piece is closed only before a lead byte, so no multibyte character is split; an empty text
    // gives one empty piece.
    if ((c & 0xC0) != 0x80) {
      if (n == width) {
        out.push_back(piece);
        piece.clear();
        n = 0;
      }
      ++n;
    }
    piece += s[i];
  }
  out.push_back(piece);
  return out;
}

void DrawLine(QPainter& p, double y, double width, const std::string& text, bool bold) {
  // A header wider than the sheet is drawn smaller rather than cut.
  QFont f = CourierFont(bold);
  const QString t = QString::fromStdString(text);
  // Tries 13 down to 7 pixels; when even 7 is too wide, 7 is kept.
  for (int px = 13; px > 6; --px) {
    f.setPixelSize(px);
    if (QFontMetricsF(f).horizontalAdvance(t) <= width) break;
  }
  p.setFont(f);
  p.drawText(QRectF(0, y, width, kLineHeight), static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
             t);
}

}  // namespace

std::string TSetupReport::PadRight(const std::string& text, size_t width) {
  const size_t n = Characters(text);
  // "Ток" to width 5 gets two spaces; a text at or over the width is returned as it is.
  return n >= width ? text : text + std::string(width - n, ' ');
}

std::string TSetupReport::PadLeft(const std::string& text, size_t width) {
  const size_t n = Characters(text);
  return n >= width ? text : std::string(width - n, ' ') + text;
}

TSetupReport::TSetupReport(const TGridSheet& grid, const TReportHeader& header,
                           std::vector<int> rows) {
  header_ = "Уставки  " + header.startTime + ",  Месторождение: " + header.names.field +
            ",  Куст: " + header.names.cluster + ",  Скважина: " + header.names.well;
  title_ = PadRight(grid.Cell(0, 0), 50);
  for (int c = 1; c < grid.ColumnCount(); ++c) title_ += PadLeft(grid.Cell(c, 0), 15);
  // Row 0 is the grid's header row, so the default is every row after it.
  if (rows.empty()) {
    for (int r = 1; r < grid.RowCount(); ++r) rows.push_back(r);
  }
  for (int r : rows) {
    // Row numbers outside the grid are skipped rather than failing.
    if (r < 1 || r >= grid.RowCount()) continue;
    if (grid.Marker(r) == 1) {
      lines_.push_back(PadLeft(grid.Cell(0, r), 30));
    } else {
      std::string line = PadRight(grid.Cell(0, r), 50);
      for (int c = 1; c < grid.ColumnCount(); ++c) line += PadLeft(grid.Cell(c, r), 15);
      lines_.push_back(line);
    }
  }
  // Courier is fixed-width, so the advance of '0' times the count gives the line's width; the 1.0
  // floor keeps the division finite and 20 is the least line length.
  const double advance = QFontMetricsF(CourierFont(false)).horizontalAdvance(QLatin1Char('0'));
  const size_t perLine =
      std::max<size_t>(20, static_cast<size_t>(PrintableSize().width() / std::max(advance, 1.0)));
  for (const std::string& line : lines_) {
    for (std::string& piece : Wrap(line, perLine)) printed_.push_back(std::move(piece));
  }
}

QPageLayout TSetupReport::Layout() const {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 10, 5, 10),
                     QPageLayout::Millimeter);
}

int TSetupReport::LinesPerPage() const {
  // At least one line per page, even on a sheet too short for any.
  return std::max(1, static_cast<int>((PrintableSize().height() - kHeaderHeight) / kLineHeight));
}

int TSetupReport::PageCount() const {
  const int n = static_cast<int>(printed_.size());
  // Rounds up; with no lines there is still one page with the header.
  return std::max(1, (n + LinesPerPage() - 1) / LinesPerPage());
}

void TSetupReport::PaintPage(QPainter& p, int page) {
  const double width = PrintableSize().width();
  p.setPen(Qt::black);
  DrawLine(p, 2, width, header_, true);
  DrawLine(p, 2 + kLineHeight + 2, width, title_, true);
  const int per = LinesPerPage();
  double y = kHeaderHeight;
  // Page p draws lines p*per up to (p+1)*per, stopping at the end of the list.
  for (int i = page * per; i < std::min<int>((page + 1) * per, printed_.size()); ++i) {
    DrawLine(p, y, width, printed_[static_cast<size_t>(i)], false);
    y += kLineHeight;
  }
}

}  // namespace kalmet::output
