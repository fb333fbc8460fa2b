#include "dictionaries/setup_comparison.h"

#include <gtest/gtest.h>

namespace kalmet {
namespace {

// A page from rows written as "# heading" or "name=value".
TSetupPageGrid Page(const std::string& title, const std::vector<std::string>& rows) {
  TSetupPageGrid page{title, {}};
  for (const std::string& r : rows) {
    if (r.rfind("# ", 0) == 0) {
      page.Rows.push_back({r.substr(2), "", 1});
    } else {
      const size_t eq = r.find('=');
      page.Rows.push_back({r.substr(0, eq), r.substr(eq + 1), 0});
    }
  }
  return page;
}

// The rows of a comparison page as "MARK name a|b" texts.
std::vector<std::string> Rows(const TSetupComparePage& page) {
  std::vector<std::string> out;
  for (const TSetupCompareRow& r : page.Rows) {
    static const char* const kMarks[] = {"#", "=", "~", "-", "+"};
    out.push_back(std::string(kMarks[static_cast<int>(r.Mark)]) + " " + r.Name + " " + r.ValueA +
                  "|" + r.ValueB);
  }
  return out;
}

TEST(SetupComparisonTest, EntriesMatchByNameAndOccurrence) {
  // The second "x" of A meets the second "x" of B, whatever stands between them.
  const TSetupComparison c({Page("P", {"# H", "x=1", "y=2", "x=3", "w=9"})},
                           {Page("P", {"# H", "x=1", "x=4", "z=5", "y=2"})});
  ASSERT_EQ(c.Pages().size(), 1u);
  const TSetupComparePage& p = c.Pages()[0];
  EXPECT_EQ(Rows(p), (std::vector<std::string>{"# H |", "= x 1|1", "= y 2|2", "~ x 3|4", "+ z |5",
                                               "- w 9|"}));
  // Each row knows where it stands in both pages.
  EXPECT_EQ(p.Rows[3].RowA, 3);
  EXPECT_EQ(p.Rows[3].RowB, 2);
  EXPECT_EQ(p.Rows[4].RowA, -1);
  EXPECT_EQ(p.Rows[4].RowB, 3);
  EXPECT_TRUE(p.Differs());
  EXPECT_TRUE(c.Differs());
}

TEST(SetupComparisonTest, RowsOnlyInBStandAmongTheirNeighbours) {
  // B's own heading and entry before anything matched open the page; one after a
  // matched heading follows that heading; equal headings never count as a difference.
  const TSetupComparison c({Page("P", {"# H1", "a=1", "# H2", "b=2"})},
                           {Page("P", {"# New", "n=0", "# H1", "a=1", "# H2", "c=3", "b=2"})});
  EXPECT_EQ(Rows(c.Pages()[0]), (std::vector<std::string>{"# New |", "+ n |0", "# H1 |", "= a 1|1",
                                                          "# H2 |", "+ c |3", "= b 2|2"}));
}

TEST(SetupComparisonTest, PagesInAsOrderThenThoseOnlyInB) {
  const TSetupComparison c({Page("P", {"a=1"}), Page("Q", {"b=1"}), Page("P", {"c=1"})},
                           {Page("Q", {"b=1"}), Page("R", {"d=1"}), Page("P", {"a=1"})});
  std::vector<std::string> pages;
  for (const TSetupComparePage& p : c.Pages()) {
    pages.push_back(p.Title + " " + std::to_string(p.PageA) + " " + std::to_string(p.PageB) +
                    (p.Differs() ? " differs" : ""));
  }
  // The second "P" of A has no partner: every entry of it is missing in B.
  EXPECT_EQ(pages,
            (std::vector<std::string>{"P 0 2", "Q 1 0", "P 2 -1 differs", "R -1 1 differs"}));
  EXPECT_EQ(Rows(c.Pages()[2]), std::vector<std::string>{"- c 1|"});
  EXPECT_EQ(Rows(c.Pages()[3]), std::vector<std::string>{"+ d |1"});
  EXPECT_EQ(c.PageOfA(2), &c.Pages()[2]);
  EXPECT_EQ(c.PageOfA(3), nullptr);
  EXPECT_EQ(c.PageOfA(-1), nullptr);
}

TEST(SetupComparisonTest, OnlyDifferencesKeepTheHeadingsOfTheirSections) {
  const TSetupComparison c({Page("P", {"# H1", "a=1", "# H2", "b=2", "c=3", "# H3", "d=4"})},
                           {Page("P", {"# H1", "a=1", "# H2", "b=2", "c=5", "# H3"})});
  const TSetupComparePage& p = c.Pages()[0];
  EXPECT_EQ(p.ShownRows(true), (std::vector<int>{2, 4, 5, 6}));  // H2, c~, H3, d-
  EXPECT_EQ(p.ShownRows(false), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  const TSetupComparison same({Page("P", {"# H1", "a=1"})}, {Page("P", {"# H1", "a=1"})});
  EXPECT_TRUE(same.Pages()[0].ShownRows(true).empty());
}

TEST(SetupComparisonTest, EqualSetupsDifferNowhere) {
  const TSetupGrids same = {Page("P", {"# H", "a=1", "a=1"}), Page("Q", {})};
  const TSetupComparison c(same, same);
  EXPECT_FALSE(c.Differs());
  for (const TSetupComparePage& p : c.Pages()) EXPECT_FALSE(p.Differs());
  EXPECT_FALSE(TSetupComparison({}, {}).Differs());
  // A value that differs only in case is a different value.
  EXPECT_TRUE(TSetupComparison({Page("P", {"a=Вкл"})}, {Page("P", {"a=вкл"})}).Differs());
}

}  // namespace
}  // namespace kalmet
