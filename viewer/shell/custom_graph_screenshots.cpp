/*
 * Walks the combo box from its second item, refilling the archive page through the caller's
 * refill, until a graph whose custom series has points is found. That graph is shot at iDebug 0
 * and then at 1, and the original choice and iDebug are restored before one final refill.
 */
#include "custom_graph_screenshots.h"

#include "chart_view.h"
#include "custom_graph_box.h"
#include "graph_page_view.h"
#include "graphs/custom_graph_data.h"
#include "session/session_context.h"

namespace kalmet::shell {

bool SaveCustomGraphScreenshots(SessionContext& ctx, TCustomGraphBox& box,
                                const graphs::TGraphPageView& archive,
                                const std::function<void()>& refill,
                                const std::function<void(const QString& name)>& shot) {
  const int chosen = box.currentIndex();
  const int debug = ctx.iDebug;
  // Only the series named kCustomSeries counts, so other series of the custom chart do not make a
  // graph worth shooting.
  auto hasPoints = [&archive] {
    const graphs::TChartView* chart = archive.FindChart(graphs::kCustomChart);
    if (!chart) return false;
    for (const graphs::TSeries& s : chart->Chart().Series)
      if (s.Name == graphs::kCustomSeries && !s.Points.empty()) return true;
    return false;
  };
  bool saved = false;
  // Index 0 is the no-graph item and is skipped; the loop stops after the first graph that is
  // saved.
  for (int i = 1; i < box.count() && !saved; ++i) {
    box.setCurrentIndex(i);
    ctx.iDebug = 0;
    refill();
    if (!hasPoints()) continue;
    shot(QStringLiteral("graphs_archive_custom_debug0"));
    ctx.iDebug = 1;
    refill();
    shot(QStringLiteral("graphs_archive_custom_debug1"));
    saved = true;
  }
  ctx.iDebug = debug;
  box.setCurrentIndex(chosen);
  // This refill redraws the page for the restored choice and setting, so the window ends as it was
  // before the shots.
  refill();
  return saved;
}

}  // namespace kalmet::shell
