// The state of the open session: the globals every part reads, the variable table,
// the session lists and the decoded journal. One object owned by the application,
// so that a test can make a fresh one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/event_data.h"
#include "model/event_store.h"
#include "model/journal_collection.h"
#include "model/keyed_list.h"
#include "session/host.h"
#include "session/input_table.h"
#include "session/load_report.h"

namespace kalmet {

namespace graphs {
class TGraphStore;
}

class SessionContext {
 public:
  SessionContext() = default;
  SessionContext(const SessionContext&) = delete;
  SessionContext& operator=(const SessionContext&) = delete;

  int32_t iProtocol = -1;
  int32_t iVersionMajor = -1;
  int32_t iVersionMinor = -1;
  std::string sSoftwareVersion;
  std::string sSessionTime;
  // The read-out time without the "." that sSessionTime carries for the XML reader's
  // title: what the command line and the summary print.
  std::string sReadoutTime;
  std::string sFieldName;
  std::string sClusterName;
  std::string sWellName;
  bool bZ5K = false;
  std::string sFragmentFrom;
  std::string sFragmentTo;
  std::string sStartGraphTime;
  std::string sAppPath;   // program folder with trailing separator
  std::string sDictPath;  // sAppPath + "Dictionary/"
  int32_t iDebug = 0;
  // The XML session document is "active" once a session file parsed.
  bool bXmlActive = false;
  // The window title the last reader set.
  std::string sTitle;
  // The session takes the process's one alarm journal (Marnel holds one at a time). A
  // session read beside the open one, to compare setups, leaves it to the open session.
  bool bAlarmLog = true;
  // What the last load met (values read, cuts, the cause of a failure, warnings).
  TLoadReport Load;

  TInputTable slInputData;
  // The records of the session's lists and journal (declared first: freed last).
  TEventStore Events;
  TEventList slGraph;
  TEventList slTrasser;
  // The measurement journal of a ".Z5K" (slices in slice order), kept apart from the
  // controller's graph samples: their "$" keys may be equal, and their values are of
  // another kind.
  TEventList slMeasurement;
  TEventRefList slJournal;
  TJournalCollection Journal;

  // The graph loaders' state (hourly stores, start graph table), made by the first loader
  // that needs it and dropped with the journal (ClearJrn).
  std::shared_ptr<graphs::TGraphStore> Graphs;

  THost Host;

  // Sets sAppPath and sDictPath from the program folder.
  void SetProgramFolder(const std::string& folder);

  // Frees slGraph, slTrasser and slMeasurement, empties slJournal, and frees the session's
  // records (the journal collection drops its references; ClearJrn follows).
  void ListEventsClear();
  // Clears the journal collection and the start graph state.
  void ClearJrn();
  // Forgets the session: lists, journal, table and the globals that describe it, as
  // before the first session (after a failed load nothing of the file stays).
  void CloseSession();
  // Key against the journal fragment bounds.
  bool KeyInFragment(const std::string& key) const;

  // The window title "Kalmet <time> Месторождение: ..., Куст: ..., Скважина: ...".
  std::string SessionTitle() const;
};

}  // namespace kalmet
