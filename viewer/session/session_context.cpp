/*
 * Resets the session state and builds its title. CloseSession calls ListEventsClear, then
 * ClearJrn, and then wipes the input table and the globals that describe the session.
 */
#include "session/session_context.h"

#include "session/conversions.h"
#include "session/file_log.h"

namespace kalmet {

void SessionContext::SetProgramFolder(const std::string& folder) {
  sAppPath = folder;
  // Guarantees exactly one trailing '/': "/opt/k" becomes "/opt/k/", and an empty folder becomes
  // "/".
  if (sAppPath.empty() || sAppPath.back() != '/') sAppPath += '/';
  sDictPath = sAppPath + "Dictionary/";
}

void SessionContext::ListEventsClear() {
  Host.Release();
  slJournal.Clear();
  slGraph.Clear();
  slTrasser.Clear();
  slMeasurement.Clear();
  Journal.Forget();
  Events.Clear();
}

void SessionContext::ClearJrn() {
  Host.Release();
  // A failure while clearing is only logged, so CloseSession still goes on to reset the remaining
  // globals.
  try {
    Journal.Clear();
    sStartGraphTime.clear();
    Graphs.reset();
  } catch (const std::exception& e) {
    WriteLog(std::string("[ClearJrn] Exception: ") + e.what());
  }
}

bool SessionContext::KeyInFragment(const std::string& key) const {
  return KeyInRange(key, sFragmentFrom, sFragmentTo);
}

void SessionContext::CloseSession() {
  ListEventsClear();
  ClearJrn();
  slInputData.ClearValues();
  // -1 matches the members' defaults and means that no version is known.
  iProtocol = iVersionMajor = iVersionMinor = -1;
  sSoftwareVersion.clear();
  sSessionTime.clear();
  sReadoutTime.clear();
  sFieldName.clear();
  sClusterName.clear();
  sWellName.clear();
  bZ5K = false;
  bXmlActive = false;
  sTitle.clear();
}

std::string SessionContext::SessionTitle() const {
  return "Kalmet " + sSessionTime + " Месторождение: " + sFieldName + ",  Куст: " + sClusterName +
         ",  Скважина: " + sWellName;
}

}  // namespace kalmet
