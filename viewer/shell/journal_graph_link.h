// Journal and graphs linked: the event selected in the journal gets a cursor line at its
// time on the graph pages (which page there when their window does not hold it), a click
// on a graph's event mark selects that event in the journal, and Ctrl+G on the journal
// goes to the session's graph page at the selected event.
#pragma once

#include <QObject>
#include <optional>

class QTabWidget;

namespace kalmet {
class SessionContext;
struct TEventData;
}  // namespace kalmet

namespace kalmet::shell {

class TFrameJournal;
class TGraphPageController;

class TJournalGraphLink : public QObject {
  Q_OBJECT

 public:
  TJournalGraphLink(const SessionContext& ctx, TFrameJournal* journal, TGraphPageController* graphs,
                    QTabWidget* pages);

  // The event of the journal's current line to the graph pages.
  void JournalEventChanged();
  // Ctrl+G: the session's graph page, at the journal's event.
  void GoToGraphs();
  // A mark clicked on a graph page: its event becomes the journal's current line.
  void MarkClicked(int64_t journalIndex);

 private:
  std::optional<double> EventX(const TEventData& e) const;

  const SessionContext& ctx_;
  TFrameJournal* journal_;
  TGraphPageController* graphs_;
  QTabWidget* pages_;
};

}  // namespace kalmet::shell
