// The graph pages of the window (five-minute, archive, hourly, start, measurement chart):
// their views, their filling once per open (after the open, so that it never waits on
// them), the window's "Графики" actions routed to the active page, the start-record
// stepping, the read-outs in the status panel, and the marks: a click selects the event in
// the journal, a double click opens its box.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "graphs/page_model.h"

class QAction;
class QLabel;
class QTabWidget;

namespace kalmet {
class TEngine;
}

namespace kalmet::graphs {
class TGraphPageView;
}

namespace kalmet::shell {

class TCustomGraphBox;

class TGraphPageController : public QObject {
  Q_OBJECT

 public:
  using TMessageBox = std::function<void(const QString& text, const QString& caption)>;
  using TActionLookup = std::function<QAction*(const char* name)>;

  TGraphPageController(TEngine& engine, QWidget* parent);

  graphs::TGraphPageView* View(graphs::TGraphPage page) const;
  // The view on window page index, or null.
  graphs::TGraphPageView* ViewAt(int pageIndex) const;
  static int PageIndex(graphs::TGraphPage page);

  // Wiring to the window.
  void Attach(QTabWidget* pages, QLabel* status, TMessageBox box, const TActionLookup& action);

  // Empties every page (before an open and at exit); queued fills are dropped.
  void Clear();
  // After a session opened: the graph page the session shows is selected, and each page
  // that applies is filled once, right after the open returns (the current page first).
  void AfterOpen();
  // Starts the fills AfterOpen listed, once the open has returned to the event loop.
  void StartFills();
  // Fills one page now from the session (status text while it runs).
  void FillPage(graphs::TGraphPage page);
  bool FillsPending() const { return !queue_.empty(); }
  bool Filled(graphs::TGraphPage page) const;
  // Runs the queued fills now (tests and screenshots).
  void FinishFills();

  // The period buttons: the page of the session refilled with the fragment limits of the
  // session and fitted to the window; returns the window page index it activates.
  int RefillForPeriod();
  // The fragment limits from the window of the reference chart; none when no graph chart
  // is shown.
  std::optional<std::pair<std::string, std::string>> FragmentKeys() const;

  // The custom graph chosen on the archive page: the page refilled with it.
  void CustomGraphChosen();
  TCustomGraphBox* CustomGraphBox() const { return customBox_; }

  // The start page: show the previous or next start record in time.
  void StartStep(bool next);

  // The linked cursor: a line at journal time x on the current graph page, which pages to
  // it; none removes it.
  void ShowEventTime(std::optional<double> x);

 signals:
  void PageFilled(graphs::TGraphPage page);
  // A mark was clicked: the journal collection index of its event.
  void MarkSelected(int64_t journalIndex);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RunAction(const char* name);
  void RunNextFill(int generation);
  void UpdateStartActions();
  // A click on a mark selects its event in the journal; a double click opens its box.
  void MarkClicked(graphs::TGraphPageView* view, int mark);
  void MarkOpened(graphs::TGraphPageView* view, int mark);
  graphs::TGraphPageView* CurrentView() const;

  TEngine& engine_;
  std::array<graphs::TGraphPageView*, 5> views_{};
  std::array<bool, 5> filled_{};
  std::vector<graphs::TGraphPage> queue_;
  int generation_ = 0;
  int startRecord_ = 0;
  QTabWidget* pages_ = nullptr;
  QLabel* status_ = nullptr;
  TMessageBox box_;
  TCustomGraphBox* customBox_ = nullptr;
  QAction* acGraphPrev_ = nullptr;
  QAction* acGraphNext_ = nullptr;
};

}  // namespace kalmet::shell
