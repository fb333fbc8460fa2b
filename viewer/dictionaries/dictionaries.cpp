/*
 * Builds every dictionary from the dictionary folder in a fixed order and connects the session
 * journal to the event vocabularies. Each Create result is ANDed into ok, so one failure does not
 * stop the later dictionaries from loading and reporting their own failures; the custom graphs
 * result is not counted. Later steps use objects made earlier: the controller vocabulary fills
 * KsuVocFormat and KsuVocGroups, VocEvent then receives that format list, and the format
 * dictionary and setup collection receive the variable dictionary.
 */
#include "dictionaries/dictionaries.h"

#include <filesystem>

#include "dictionaries/dictionary_file.h"
#include "session/file_log.h"
#include "session/session_context.h"

namespace kalmet {

bool LoadDictionaries(SessionContext& ctx, TDictionaries& dicts) {
  const std::string& dir = ctx.sDictPath;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    // One message naming the folder instead of one per dictionary.
    std::string folder = dir;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string m = "Папка словарей \"" + folder + "\" не найдена.";
    WriteLog("[LoadDictionaries] Запуск программы. " + m);
    ReportStartupFailure(ctx.Host, m, true);
    return false;
  }
  bool ok = true;

  dicts.Dictionary = std::make_unique<TDictionary>();
  ok &= dicts.Dictionary->Create(dir + kVariablesFile, ctx.Host);

  dicts.KsuVocEvent = std::make_unique<TKsuVocEvent>();
  ok &= dicts.KsuVocEvent->Create(dir + kKsuEventsFile, ctx.Host, dicts.KsuVocFormat,
                                  dicts.KsuVocGroups);

  dicts.VocFormat = std::make_unique<TVocFormat>();
  ok &= dicts.VocFormat->Create(dir + kVocFormatFile, ctx.Host);
  dicts.VocFormat->SetDictionary(dicts.Dictionary.get());

  dicts.VocEvent = std::make_unique<TVocEvent>();
  // KsuVocFormat may still be null here when the controller vocabulary stopped before its Formats
  // section.
  ok &= dicts.VocEvent->Create(dir + kVocEventFile, ctx.Host, dicts.KsuVocFormat.get());

  dicts.CustomGraphs = std::make_unique<TVocCustomGraphs>();
  dicts.CustomGraphs->Create(dir + kCustomGraphFile, ctx.Host);

  // The collection keeps raw pointers to the dictionary, the format list and the host, so dicts
  // and ctx must outlive it.
  dicts.Setups = std::make_unique<TSetupCollection>(dir, dicts.Dictionary.get(),
                                                    dicts.VocFormat.get(), &ctx.Host);
  return ok;
}

bool TDictionaries::KnownVariable(int32_t id) const {
  return Dictionary && Dictionary->GetDict(id) != nullptr;
}

void AttachDictionaries(SessionContext& ctx, TDictionaries& dicts) {
  TDictionaries* d = &dicts;
  // The lambda holds a raw pointer, so dicts must outlive ctx.Journal's use of it.
  ctx.Journal.ResetDescriptionCounters = [d] {
    if (d->VocEvent) d->VocEvent->ResetCounters();
    if (d->KsuVocEvent) d->KsuVocEvent->ResetCounters();
  };
}

}  // namespace kalmet
