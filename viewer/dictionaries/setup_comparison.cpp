/*
 * Compares two sessions' copied setup grids page by page and row by row. The constructor pairs
 * pages by title and occurrence. ComparePage pairs the rows of a page by a key that RowKeys builds
 * from the heading flag, the name and an occurrence count. It marks each of A's rows, then puts
 * B's unmatched rows after the A row that B's nearest matched predecessor is paired with.
 * CopySetupGrids takes a copy of a collection, and Differs and ShownRows read only the marks that
 * IsDifference sorts.
 */
#include "dictionaries/setup_comparison.h"

#include <map>
#include <tuple>

namespace kalmet {
namespace {

bool IsHeading(const TSetupGridRow& row) {
  // Marker 1 marks a heading; any other marker counts as an entry here, while CopySetupGrids uses
  // marker 0 to find the blank row.
  return row.Marker == 1;
}

// What a row is matched by: heading or entry, its text, and how many rows of the same
// kind and text come before it (the k-th entry named N).
using TRowKey = std::tuple<bool, std::string, int>;

// Keys rows in order, taking the count from a post-increment of a counter per kind and name, so
// rows x, y, x get counts 0, 0, 1; a heading and an entry of one name are counted apart.
std::vector<TRowKey> RowKeys(const std::vector<TSetupGridRow>& rows) {
  std::map<std::pair<bool, std::string>, int> seen;
  std::vector<TRowKey> keys;
  keys.reserve(rows.size());
  for (const TSetupGridRow& r : rows) {
    const bool heading = IsHeading(r);
    keys.emplace_back(heading, r.Name, seen[{heading, r.Name}]++);
  }
  return keys;
}

// Either grid may be null, for a page that only one session has; a null grid is read as having no
// rows, so every row of the other side stays unmatched. pageA and pageB go into the page
// unchanged.
TSetupComparePage ComparePage(std::string title, const TSetupPageGrid* a, const TSetupPageGrid* b,
                              int pageA, int pageB) {
  // Static, so the references below stay valid for the whole call when a grid is null.
  static const std::vector<TSetupGridRow> kNone;
  const std::vector<TSetupGridRow>& ra = a ? a->Rows : kNone;
  const std::vector<TSetupGridRow>& rb = b ? b->Rows : kNone;
  TSetupComparePage page{std::move(title), pageA, pageB, {}};

  std::map<TRowKey, int> rowOfB;
  const std::vector<TRowKey> keysB = RowKeys(rb);
  // Keys are unique by construction, because the occurrence count tells repeats apart, so emplace
  // drops no row of B.
  for (size_t j = 0; j < rb.size(); ++j) rowOfB.emplace(keysB[j], static_cast<int>(j));
  // For each B row, the index of the A row it is paired with, or -1; the placement loop below
  // reads it.
  std::vector<int> matchOfB(rb.size(), -1);

  const std::vector<TRowKey> keysA = RowKeys(ra);
  std::vector<TSetupCompareRow> rowsA(ra.size());
  for (size_t i = 0; i < ra.size(); ++i) {
    TSetupCompareRow& row = rowsA[i];
    const bool heading = IsHeading(ra[i]);
    row.Name = ra[i].Name;
    row.RowA = static_cast<int>(i);
    // Headings carry no compared value, so ValueA and ValueB stay empty for them.
    if (!heading) row.ValueA = ra[i].Value;
    const auto found = rowOfB.find(keysA[i]);
    if (found != rowOfB.end()) {
      row.RowB = found->second;
      matchOfB[static_cast<size_t>(found->second)] = static_cast<int>(i);
      if (!heading) row.ValueB = rb[static_cast<size_t>(found->second)].Value;
    }
    // Headings get kHeading even when unmatched, so they never count as a difference; an entry
    // with no partner in B is kOnlyA, and otherwise values are compared exactly, case included.
    row.Mark = heading                    ? TSetupMark::kHeading
               : row.RowB < 0             ? TSetupMark::kOnlyA
               : row.ValueA == row.ValueB ? TSetupMark::kEqual
                                          : TSetupMark::kChanged;
  }

  // B's own rows, each after the row of A that its nearest matched predecessor in B is
  // matched with (slot 0: the page's start, slot i + 1: after A's row i).
  std::vector<std::vector<TSetupCompareRow>> after(ra.size() + 1);
  // B rows that come before any matched row go to slot 0, the start of the page.
  size_t slot = 0;
  for (size_t j = 0; j < rb.size(); ++j) {
    if (matchOfB[j] >= 0) {
      // A matched B row moves the slot to just after its A partner: B's row paired with A's row 2
      // sends the unmatched B rows after it to slot 3, which follows A's row 2.
      slot = static_cast<size_t>(matchOfB[j]) + 1;
      continue;
    }
    TSetupCompareRow row;
    row.Name = rb[j].Name;
    row.RowB = static_cast<int>(j);
    // An unmatched heading of B gets kHeading and no value, like A's headings.
    if (IsHeading(rb[j])) {
      row.Mark = TSetupMark::kHeading;
    } else {
      row.Mark = TSetupMark::kOnlyB;
      row.ValueB = rb[j].Value;
    }
    after[slot].push_back(std::move(row));
  }
  page.Rows.reserve(ra.size() + rb.size());
  // Emits slot 0, then each A row followed by its slot. If B's matches run out of A's order, the
  // slot can move back, and B's own rows gather after an earlier A row.
  for (size_t s = 0; s <= ra.size(); ++s) {
    if (s > 0) page.Rows.push_back(std::move(rowsA[s - 1]));
    for (TSetupCompareRow& row : after[s]) page.Rows.push_back(std::move(row));
  }
  return page;
}

}  // namespace

TSetupGrids CopySetupGrids(const TSetupCollection& setups) {
  TSetupGrids grids;
  for (int p = 0; p < setups.PageCount(); ++p) {
    const TSetup* page = setups.Page(p);
    // A null page is skipped, so indices in the returned grids can differ from the collection's
    // page indices.
    if (!page) continue;
    TSetupPageGrid grid{page->Title(), {}};
    for (const TSetupGridRow& row : page->Grid()) {
      // Only a row with marker 0 and an empty name and value is dropped; a heading with empty text
      // is kept.
      const bool blank = row.Marker == 0 && row.Name.empty() && row.Value.empty();
      if (!blank) grid.Rows.push_back(row);
    }
    grids.push_back(std::move(grid));
  }
  return grids;
}

bool IsDifference(TSetupMark mark) {
  return mark == TSetupMark::kChanged || mark == TSetupMark::kOnlyA || mark == TSetupMark::kOnlyB;
}

// True once any row is changed, only in A or only in B; headings and equal rows never count, so a
// page with no rows does not differ.
bool TSetupComparePage::Differs() const {
  for (const TSetupCompareRow& r : Rows) {
    if (IsDifference(r.Mark)) return true;
  }
  return false;
}

std::vector<int> TSetupComparePage::ShownRows(bool onlyDifferences) const {
  std::vector<int> shown;
  int heading = -1;  // the heading whose section has shown no row yet
  for (size_t i = 0; i < Rows.size(); ++i) {
    const TSetupMark mark = Rows[i].Mark;
    if (!onlyDifferences) {
      shown.push_back(static_cast<int>(i));
    } else if (mark == TSetupMark::kHeading) {
      heading = static_cast<int>(i);
    } else if (IsDifference(mark)) {
      // The held heading is shown once, before the first difference of its section, and then
      // cleared. Rows H1, a=, H2, b=, c~, H3, d- give 2, 4, 5, 6.
      if (heading >= 0) shown.push_back(heading);
      heading = -1;
      shown.push_back(static_cast<int>(i));
    }
  }
  return shown;
}

TSetupComparison::TSetupComparison(const TSetupGrids& a, const TSetupGrids& b) {
  // Pages are matched as entries are: the k-th page of a title with the k-th of B's.
  std::map<std::pair<std::string, int>, int> pageOfB;
  // Keys B's pages by title and occurrence, like RowKeys: B titles Q, R, P get (Q,0), (R,0),
  // (P,0).
  std::map<std::string, int> seen;
  for (size_t j = 0; j < b.size(); ++j) {
    pageOfB.emplace(std::make_pair(b[j].Title, seen[b[j].Title]++), static_cast<int>(j));
  }
  // Marks the B pages already paired, so the last loop appends only the rest, in B's order.
  std::vector<bool> matched(b.size(), false);
  // Reset so that A's occurrences also count from zero.
  seen.clear();
  for (size_t i = 0; i < a.size(); ++i) {
    const auto found = pageOfB.find({a[i].Title, seen[a[i].Title]++});
    const TSetupPageGrid* other = nullptr;
    int j = -1;
    if (found != pageOfB.end()) {
      j = found->second;
      other = &b[static_cast<size_t>(j)];
      matched[static_cast<size_t>(j)] = true;
    }
    // A page without a partner is compared with no grid, so all its entries become kOnlyA.
    pages_.push_back(ComparePage(a[i].Title, &a[i], other, static_cast<int>(i), j));
  }
  // B's unpaired pages come last with PageA -1, and all their entries become kOnlyB.
  for (size_t j = 0; j < b.size(); ++j) {
    if (!matched[j])
      pages_.push_back(ComparePage(b[j].Title, nullptr, &b[j], -1, static_cast<int>(j)));
  }
}

bool TSetupComparison::Differs() const {
  for (const TSetupComparePage& p : pages_) {
    if (p.Differs()) return true;
  }
  return false;
}

const TSetupComparePage* TSetupComparison::PageOfA(int a) const {
  for (const TSetupComparePage& p : pages_) {
    // The a >= 0 test stops -1 from matching B-only pages, whose PageA is -1; the search runs
    // linearly over the pages.
    if (p.PageA == a && a >= 0) return &p;
  }
  return nullptr;
}

}  // namespace kalmet
