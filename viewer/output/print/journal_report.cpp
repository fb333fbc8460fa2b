/*
 * Lays out the journal sheet's rows as printed pages. The constructor walks the chosen rows once
 * and keeps a running count of detail lines in lines_, so Line can map any line number back to its
 * row and value line by binary search. FillTitle reads the visible columns' captions into titles
 * and units. Scale, LinesPerPage and PageCount all follow from the A3 layout, and PaintPage draws
 * one page's slice of lines under the header and title bands, with the footer drawn before
 * scaling.
 */
#include "journal_report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "session/delphi_text.h"

namespace kalmet::output {
namespace {

constexpr double kHeaderHeight = 42;
constexpr double kTitleHeight = 34;
constexpr double kLineHeight = 15;
// Between the last detail line and the footer, in design units of the sheet.
constexpr double kFooterGap = 4;
// Time label plus all 28 value labels: 149 + 28 × 51 = 1577 units, the width Scale fits onto the
// sheet whether or not every column is used.
constexpr double kTableWidth =
    TJournalReport::kTimeWidth + TJournalReport::kValueColumns * TJournalReport::kValueWidth;

// Courier New 9 (12 pixels at 96 an inch).
QFont ReportFont(bool bold = false, double pixels = 12) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPixelSize(static_cast<int>(std::lround(pixels)));
  f.setBold(bold);
  return f;
}

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A text in a cell, its font made smaller when the text is wider than the cell.
void DrawFitted(QPainter& p, const QRectF& cell, const QString& text, Qt::Alignment align,
                bool bold) {
  // Tries 12 down to 7 pixels and keeps the first size that fits the cell less one unit each side;
  // a text too wide even at 7 pixels is drawn at 7. A 51-unit value cell leaves 49 units of room.
  QFont f = ReportFont(bold);
  const double room = cell.width() - 2;
  for (int px = 12; px > 6; --px) {
    f.setPixelSize(px);
    if (QFontMetricsF(f).horizontalAdvance(text) <= room) break;
  }
  p.setFont(f);
  p.drawText(cell.adjusted(1, 0, -1, 0), static_cast<int>(align | Qt::AlignVCenter), text);
}

std::string Trimmed(const std::string& s) {
  return std::string(Trim(s));
}

// An empty value prints as one blank, as the labels do.
std::string OrBlank(const std::string& s) {
  return s.empty() ? " " : s;
}

}  // namespace

// With no rows both ends become -1 (RowCount() - 1 is -1), which the main constructor treats as
// empty.
TJournalReport::TJournalReport(const TJournalSheet& sheet, TReportHeader header)
    : TJournalReport(sheet, std::move(header), sheet.RowCount() > 0 ? 0 : -1,
                     sheet.RowCount() - 1) {}

TJournalReport::TJournalReport(const TJournalSheet& sheet, TReportHeader header, int first,
                               int last)
    : sheet_(sheet), header_(std::move(header)), first_(first) {
  lines_.push_back(0);
  if (first >= 0 && last >= first) {
    // Only last is clamped to the sheet; the reserve covers one entry per row plus the leading 0.
    last = std::min(last, sheet.RowCount() - 1);
    lines_.reserve(static_cast<size_t>(last - first + 2));
    for (int row = first; row <= last; ++row) {
      const TEventData* r = sheet.Record(row);
      // Only events (GraphPoint <= 0) carry value lines; a graph sample or a missing record takes
      // one line. An event with two value lines followed by a sample gives lines_ = {0, 3, 4},
      // four lines in all.
      const int children = r && r->GraphPoint <= 0 ? sheet.ChildCount(row) : 0;
      lines_.push_back(lines_.back() + 1 + children);
    }
  }
  FillTitle();
}

void TJournalReport::SplitCaption(const std::string& caption, std::string& title,
                                  std::string& unit) {
  const size_t comma = caption.find(',');
  if (comma == std::string::npos) {
    title.clear();
    unit = caption;
  } else {
    title = caption.substr(0, comma);
    unit = caption.substr(comma + 1);
  }
}

void TJournalReport::FillTitle() {
  // Slot 0 stands for the time column and stays unused.
  titles_.assign(kValueColumns + 1, " ");
  units_.assign(kValueColumns + 1, " ");
  std::vector<int> visible;
  for (int c = 0; c < sheet_.ColumnCount(); ++c) {
    if (sheet_.ColumnVisible(c)) visible.push_back(c);
  }
  // No visible columns beyond the time: the layout is unknown and every column is ruled.
  used_ = visible.size() > 1 ? std::min<int>(static_cast<int>(visible.size()) - 1, kValueColumns)
                             : kValueColumns;
  // The first visible column is taken as the time column, so captions start at visible[1]; visible
  // value columns past 28 are dropped. Five visible columns give used_ = 4, titles 1 to 4 filled
  // and 5 to 28 left blank.
  for (int k = 1; k < static_cast<int>(visible.size()) && k <= kValueColumns; ++k) {
    SplitCaption(Trimmed(sheet_.Caption(visible[static_cast<size_t>(k)])),
                 titles_[static_cast<size_t>(k)], units_[static_cast<size_t>(k)]);
  }
}

QPageLayout TJournalReport::Layout() const {
  return QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape, QMarginsF(10, 5, 5, 10),
                     QPageLayout::Millimeter);
}

double TJournalReport::Scale() const {
  // The table is drawn whole across the sheet: narrowed a little when wider than it.
  return std::min(1.0, PrintableSize().width() / (kTableWidth + 1));
}

int TJournalReport::LinesPerPage() const {
  // The page height is divided by the scale to count in the table's unscaled units; the footer is
  // painted before scaling, so its height and gap are divided as well. At least one line per page
  // keeps PageCount from dividing by zero.
  const double height = PrintableSize().height() / Scale();
  const double room =
      height - kHeaderHeight - kTitleHeight - (FooterHeight() + kFooterGap) / Scale();
  return std::max(1, static_cast<int>(room / kLineHeight));
}

int TJournalReport::PageCount() const {
  // Rounded up; an empty report still has one page for its header and titles.
  return std::max(1, (LineCount() + LinesPerPage() - 1) / LinesPerPage());
}

TJournalReport::TLine TJournalReport::Line(int line) const {
  TLine out;
  if (line < 0 || line >= LineCount()) return out;
  const auto it = std::upper_bound(lines_.begin(), lines_.end(), line);
  const int index = static_cast<int>(it - lines_.begin()) - 1;
  const int row = first_ + index;
  const int child = line - lines_[static_cast<size_t>(index)] - 1;
  const TEventData* r = sheet_.Record(row);
  if (child >= 0) {
    // A value line of the event above.
    out.time = " ";
    out.text = "     " + sheet_.ChildText(row, child);
    return out;
  }
  out.time = sheet_.Cell(row, 0);
  if (!r) return out;
  if (r->GraphPoint <= 0) {
    out.text = " " + std::string(r->Name);
  } else {
    out.values = true;
    out.cells.resize(kValueColumns);
    // Cells are read from sheet columns 1 to 28 directly, not through the visible-column list
    // FillTitle uses.
    for (int k = 1; k <= kValueColumns; ++k) {
      out.cells[static_cast<size_t>(k - 1)] = Trimmed(sheet_.Cell(row, k));
    }
  }
  return out;
}

void TJournalReport::PaintPage(QPainter& p, int page) {
  const QSizeF printable = PrintableSize();
  // Drawn before scaling, so the footer keeps its size however much the table is narrowed; pages
  // are numbered from 1.
  DrawFooter(p, footer_, printable.width(), printable.height(), page + 1, PageCount());
  const double s = Scale();
  p.scale(s, s);
  // Antialiasing off keeps the 0.75-unit rules crisp; the non-cosmetic pen narrows with the scale
  // like the table.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  QPen pen(Qt::black);
  pen.setWidthF(0.75);
  pen.setCosmetic(false);
  p.setPen(pen);

  // Page header band, on every page.
  const auto text = [&](double x, double y, double w, const std::string& t, bool bold,
                        Qt::Alignment align = Qt::AlignLeft) {
    p.setFont(ReportFont(bold));
    p.drawText(QRectF(x, y, w, 16), static_cast<int>(align | Qt::AlignVCenter), Q(t));
  };
  // The start time follows the title on its line, two blanks after it.
  const std::string title = "Журнал событий";
  // Measured with two trailing blanks in the bold font, so the start time begins right after them.
  const double titleWidth = QFontMetricsF(ReportFont(true)).horizontalAdvance(Q(title + "  "));
  text(0, 2, titleWidth, title, true);
  text(titleWidth, 2, 400, OrBlank(Trimmed(header_.startTime)), true);
  text(0, 20, 500, "Месторождение: " + OrBlank(Trimmed(header_.names.field)), true);
  text(520, 20, 500, "Куст: " + OrBlank(Trimmed(header_.names.cluster)), true);
  text(1040, 20, 500, "Скважина: " + OrBlank(Trimmed(header_.names.well)), true);
  double y = kHeaderHeight;

  // Title band, on every page.
  DrawFitted(p, QRectF(0, y, kTimeWidth, 16), QStringLiteral("Время"), Qt::AlignHCenter, true);
  for (int k = 1; k <= kValueColumns; ++k) {
    const QRectF cell(kTimeWidth + (k - 1) * kValueWidth, y, kValueWidth, 16);
    DrawFitted(p, cell, Q(Title(k)), Qt::AlignHCenter, true);
    DrawFitted(p, cell.translated(0, 16), Q(Unit(k)), Qt::AlignHCenter, true);
  }
  y += kTitleHeight;

  // Detail lines, framed left, right and below over the columns in use; the first line
  // gets a top line too.
  const double ruled = kTimeWidth + used_ * kValueWidth;
  const int firstLine = page * LinesPerPage();
  // On a page past the last line, such as the only page of an empty report, count is zero or less
  // and only the bands are drawn.
  const int count = std::min(LinesPerPage(), LineCount() - firstLine);
  if (count > 0) p.drawLine(QPointF(0, y), QPointF(ruled, y));
  for (int i = 0; i < count; ++i, y += kLineHeight) {
    const TLine line = Line(firstLine + i);
    const QRectF band(0, y, ruled, kLineHeight);
    p.drawLine(band.topLeft(), band.bottomLeft());
    p.drawLine(band.topRight(), band.bottomRight());
    p.drawLine(band.bottomLeft(), band.bottomRight());
    DrawFitted(p, QRectF(0, y, kTimeWidth, kLineHeight), Q(line.time), Qt::AlignHCenter, true);
    p.drawLine(QPointF(kTimeWidth, y), QPointF(kTimeWidth, y + kLineHeight));
    if (line.values) {
      for (int k = 0; k < kValueColumns; ++k) {
        const QRectF cell(kTimeWidth + k * kValueWidth, y, kValueWidth, kLineHeight);
        DrawFitted(p, cell, Q(line.cells[static_cast<size_t>(k)]), Qt::AlignHCenter, false);
        // The last used column's divider falls on the band's right edge; unused columns print
        // their text unruled.
        if (k < used_) p.drawLine(cell.topRight(), cell.bottomRight());
      }
    } else {
      // Event and value-line texts are not fitted: 12 pixels, up to 800 units wide, over the value
      // columns' space.
      p.setFont(ReportFont());
      p.drawText(QRectF(kTimeWidth + 2, y, kEventTextWidth, kLineHeight),
                 static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), Q(line.text));
    }
  }
}

}  // namespace kalmet::output
