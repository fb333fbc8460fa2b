// The custom graph of the archive page: the combo box on the page's tool bar and the refill
// of the custom chart when a graph is chosen or the page has been filled. While the journal
// is scanned the combo box is disabled, the status panel shows the progress and the window
// keeps painting.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidgetAction;

namespace kalmet {
class TEngine;
}
namespace kalmet::graphs {
class TGraphPageView;
}

namespace kalmet::shell {

class TCustomGraphBox;

class TCustomGraphControl : public QObject {
  Q_OBJECT

 public:
  TCustomGraphControl(TEngine& engine, graphs::TGraphPageView& archive, QObject* parent);

  // Lists the graphs of the loaded vocabulary (start-up); "Выбрать..." is chosen.
  void Load();
  // Fills the chosen graph into the archive page (none chosen: the custom chart hidden),
  // keeping the rest of the page. Called on a choice and after every fill of the page, so
  // that the choice stays across opens.
  void Refill();
  bool Filling() const { return filling_; }
  // Puts the combo box on the page's row of chart check boxes (again after the page rebuilt
  // that row).
  void Place();

  // Chooses the first graph that has points in the session and lets shot save the window
  // at Debug 0 and at Debug 1 ("graphs_archive_custom_debug0", "..._debug1"); the choice
  // and the setting are restored. False when no graph has points.
  bool SaveScreenshots(const std::function<void(const QString& name)>& shot);

  TCustomGraphBox* Box() const { return box_; }

 private:
  void UpdateCross();

  TEngine& engine_;
  graphs::TGraphPageView& archive_;
  TCustomGraphBox* box_;
  QWidgetAction* action_;
  bool filling_ = false;
};

}  // namespace kalmet::shell
