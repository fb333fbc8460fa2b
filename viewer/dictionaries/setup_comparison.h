// The setups of two sessions side by side, as their grids show them: pages matched by
// title, entries (rows with a value) matched by name within a page, headings kept for
// their place. Used by `kalmet-cli diff` and by the window's comparison of setups.
#pragma once

#include <string>
#include <vector>

#include "dictionaries/setup_collection.h"

namespace kalmet {

// One setup page as its grid shows it, copied out of the collection (which the next open
// refills).
struct TSetupPageGrid {
  std::string Title;
  // The grid's rows; the blank row of a grid that shows nothing is left out.
  std::vector<TSetupGridRow> Rows;
};
using TSetupGrids = std::vector<TSetupPageGrid>;

// The pages of the collection, in order, as their grids show them now.
TSetupGrids CopySetupGrids(const TSetupCollection& setups);

enum class TSetupMark {
  kHeading,  // a heading row: not compared
  kEqual,
  kChanged,
  kOnlyA,  // the entry is missing in B
  kOnlyB,  // the entry is missing in A
};

struct TSetupCompareRow {
  TSetupMark Mark = TSetupMark::kEqual;
  std::string Name;
  std::string ValueA;  // empty when only in B
  std::string ValueB;  // empty when only in A
  // The row's index in each page's Rows, -1 in the page that lacks it.
  int RowA = -1;
  int RowB = -1;
};

struct TSetupComparePage {
  std::string Title;
  // The page's index in each session's grids, -1 in the session that lacks it.
  int PageA = -1;
  int PageB = -1;
  // A's rows in A's order; a row only B has follows the row that precedes it in B (or
  // opens the page), so that it stands among its neighbours.
  std::vector<TSetupCompareRow> Rows;

  // An entry changed, or is in one session only.
  bool Differs() const;
  // The rows to show, by index: all, or only the differing entries with the headings of
  // their sections.
  std::vector<int> ShownRows(bool onlyDifferences) const;
};

// An entry that differs: changed, or in one session only.
bool IsDifference(TSetupMark mark);

class TSetupComparison {
 public:
  TSetupComparison() = default;
  // Pages in A's order, then B's pages whose title A lacks, in B's order; the k-th page of
  // a title in A is matched with the k-th page of that title in B, and within a page the
  // k-th entry of a name with the k-th entry of that name.
  TSetupComparison(const TSetupGrids& a, const TSetupGrids& b);

  const std::vector<TSetupComparePage>& Pages() const { return pages_; }
  bool Differs() const;
  // The comparison page of A's page a (its index in A's grids), or null.
  const TSetupComparePage* PageOfA(int a) const;

 private:
  std::vector<TSetupComparePage> pages_;
};

}  // namespace kalmet
