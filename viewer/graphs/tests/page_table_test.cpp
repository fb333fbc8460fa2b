#include "graphs/page_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dictionaries/dictionaries.h"
#include "graphs/graph_pages.h"
#include "session/session_context.h"

namespace kalmet::graphs {
namespace {

// Which graph pages a session shows, by controller version and file kind, as the open
// fills them, and the page the open selects; every page fill follows the same rule.
TEST(PageTable, GraphPagesShownBySession) {
  struct Case {
    int version;
    bool z5k;
    std::set<TGraphPage> shown;
    std::optional<TGraphPage> selected;
  } cases[] = {
      // Before any session the archive page is the graph page shown.
      {-1, false, {TGraphPage::Archive, TGraphPage::Start}, TGraphPage::Archive},
      {0, false, {TGraphPage::Five, TGraphPage::Hour, TGraphPage::Start}, TGraphPage::Five},
      // A version-0 ".Z5K" has no measurement chart.
      {0, true, {TGraphPage::Five, TGraphPage::Hour, TGraphPage::Start}, TGraphPage::Five},
      {1, false, {TGraphPage::Archive, TGraphPage::Start}, TGraphPage::Archive},
      // A later ".Z5K": the measurement chart instead of the archive page.
      {1, true, {TGraphPage::Common, TGraphPage::Start}, std::nullopt},
      {2, true, {TGraphPage::Common, TGraphPage::Start}, std::nullopt},
  };
  TDictionaries dicts;
  for (const Case& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + (c.z5k ? " .Z5K" : ""));
    SessionContext ctx;
    ctx.iVersionMajor = c.version;
    ctx.iProtocol = c.version < 0 ? -1 : c.version;
    ctx.bZ5K = c.z5k;
    for (TGraphPage page : {TGraphPage::Five, TGraphPage::Archive, TGraphPage::Hour,
                            TGraphPage::Start, TGraphPage::Common}) {
      const bool shown = c.shown.count(page) > 0;
      EXPECT_EQ(PageShown(ctx, page), shown) << PageInfo(page).Name;
      EXPECT_EQ(PageShown(ctx, PageInfo(page).Index), shown) << PageInfo(page).Name;
      const TPageModel m = FillGraphPage(ctx, dicts, page, {});
      EXPECT_EQ(m.Applies, shown) << PageInfo(page).Name;
      if (!shown) {
        for (const TChart& chart : m.Charts) EXPECT_FALSE(chart.Shown) << chart.Name;
      }
    }
    EXPECT_EQ(SessionGraphPage(ctx), c.selected);
  }
}

TEST(PageTable, PagesInIndexOrderWithTheirNames) {
  ASSERT_EQ(Pages().size(), size_t(kPageCount));
  std::set<std::string> names;
  for (int i = 0; i < kPageCount; ++i) {
    const TPageInfo& p = Pages()[size_t(i)];
    EXPECT_EQ(p.Index, i);
    if (p.Name) {
      EXPECT_TRUE(names.insert(p.Name).second) << p.Name;
      EXPECT_EQ(PageNamed(p.Name), &p);
    }
    // A graph page has its charts, a print title and the status of its fill.
    if (p.Graph) {
      EXPECT_EQ(&PageInfo(*p.Graph), &p);
      EXPECT_FALSE(p.Charts.empty()) << p.Caption;
      EXPECT_NE(p.PrintTitle, nullptr) << p.Caption;
      EXPECT_NE(p.FillStatus, nullptr) << p.Caption;
    }
  }
  EXPECT_EQ(PageNamed("nothing"), nullptr);
  // The measurement chart is named on the command line and prints under its own title,
  // though its tab carries the archive page's caption.
  const TPageInfo* common = PageNamed("common");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->Index, kPageCommonChart);
  EXPECT_STREQ(common->PrintTitle, "Журнал измерений  ");
  EXPECT_STREQ(common->Caption, PageInfo(kPageGraphArchive).Caption);
}

// A filled page lists exactly the table's charts, in its order.
TEST(PageTable, FilledPagesCarryTheTableCharts) {
  SessionContext ctx;
  TDictionaries dicts;
  for (const auto& [version, z5k] : {std::pair{0, false}, {1, false}, {1, true}}) {
    ctx.iVersionMajor = version;
    ctx.iProtocol = version;
    ctx.bZ5K = z5k;
    for (const TPageInfo& p : Pages()) {
      if (!p.Graph) continue;
      const TPageModel m = FillGraphPage(ctx, dicts, *p.Graph, {});
      ASSERT_EQ(m.Charts.size(), p.Charts.size()) << p.Name;
      for (size_t c = 0; c < p.Charts.size(); ++c) EXPECT_EQ(m.Charts[c].Name, p.Charts[c].Name);
    }
  }
  const TPageModel common = FillGraphPage(ctx, dicts, TGraphPage::Common, {});
  ASSERT_EQ(common.Charts[0].Series.size(), size_t(kMeasurementValues));
  for (int v = 0; v < kMeasurementValues; ++v) {
    EXPECT_EQ(common.Charts[0].Series[size_t(v)].Title, MeasurementValues()[size_t(v)].Title);
  }
}

}  // namespace
}  // namespace kalmet::graphs
