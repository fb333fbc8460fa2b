// The engine as the window and the command line use it: the session state, the
// dictionaries, the journal library binding and the protocol parsers, and the open that
// runs them in turn.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dictionaries/dictionaries.h"
#include "session/session_context.h"

namespace kalmet {

class TTrelbo;
class TParserVer0;
class TParserVer1;
class TParserVer2;

// What a front end shows at the steps of an open, each called once in the open's order
// (none is required). The engine has set the step's status text and let the front end
// process its messages before each.
struct TOpenViews {
  std::function<void()> Journal;  // the journal and trace views
  std::function<void()> Pie;      // the pie of stops by reason (its title: PieTitle)
  // The graph pages the session shows (PageShown) and their content.
  std::function<void()> Graphs;
  // Only for a session with start graphs: the start page (sStartGraphTime is set).
  std::function<void()> StartGraphs;
  std::function<void()> Setups;  // the setup grids, filled
};

class TEngine {
 public:
  TEngine();
  ~TEngine();
  TEngine(const TEngine&) = delete;
  TEngine& operator=(const TEngine&) = delete;

  // Start-up in the program's order: the journal library from the program folder, then
  // the dictionaries from its "Dictionary" folder. False when the program cannot go on;
  // the user has been told through ctx.Host.Report.
  bool Start(const std::string& programFolder);

  // Opens a session, in order, with the views' parts in between: the reader by extension
  // fills the value table; when it succeeded, the setup dictionary of the controller's
  // version and the protocol parsers decode it, the lists are sorted and merged into the
  // journal; then the journal and trace, the pie, the graph pages, the start graphs and
  // sStartGraphTime, the setup grids; then the status text is cleared. Raises
  // TSessionError and TFatalError as the readers do;
  // the window and the command line both open through here, so that no step is skipped
  // by either. slices (optional): measurement slices read from a ".Z5K".
  bool Open(const std::string& fileName, const TOpenViews& views = {}, int* slices = nullptr);
  // A session is open: the last Open succeeded (false before any and after a failed one).
  bool SessionOpen() const { return open_; }

  SessionContext ctx;
  // The file the last Open read; no output is ever written over it.
  std::string sessionFile;
  TDictionaries dicts;

  TTrelbo& Trelbo() { return *trelbo_; }
  // The version-2 parser keeps the data of the two diagnostic pages.
  TParserVer2& ParserVer2() { return *parser2_; }

 private:
  std::unique_ptr<TTrelbo> trelbo_;
  std::unique_ptr<TParserVer0> parser0_;
  std::unique_ptr<TParserVer1> parser1_;
  std::unique_ptr<TParserVer2> parser2_;
  bool open_ = false;
};

}  // namespace kalmet
