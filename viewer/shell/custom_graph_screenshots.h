// Pictures of the archive page with a custom graph, for --screenshot.
#pragma once

#include <QString>
#include <functional>

namespace kalmet {
class SessionContext;
}
namespace kalmet::graphs {
class TGraphPageView;
}

namespace kalmet::shell {

class TCustomGraphBox;

// Chooses the first graph of box that has points in the session, refills the archive page
// (refill) at Debug 0 and at Debug 1 and lets shot save the window as
// "graphs_archive_custom_debug0" and "graphs_archive_custom_debug1"; the choice and the
// setting are restored and the page refilled. False when no graph has points.
bool SaveCustomGraphScreenshots(SessionContext& ctx, TCustomGraphBox& box,
                                const graphs::TGraphPageView& archive,
                                const std::function<void()>& refill,
                                const std::function<void(const QString& name)>& shot);

}  // namespace kalmet::shell
