/*
 * Reads event descriptions and their extra values from XML into a keyed index ordered by the
 * decimal text of each code, plus a map from code to the same descriptions. LoadEvents is the
 * shared loader: it converts and filters each Event child, skips duplicate codes with a log line,
 * asks the caller's callback for the stop value and passes elements with children to SetExEvent.
 * TVocEvent::Create clears earlier contents, opens the file and runs LoadEvents with names in any
 * case, untrimmed texts and a stop value from the Stop attribute.
 */
#include "dictionaries/voc_event.h"

#include <exception>

#include "dictionaries/format_mask.h"
#include "dictionaries/ksu_voc_event.h"
#include "session/file_log.h"

namespace kalmet {

std::string TExEvent::Key() const {
  // The cast makes a negative number spell as a large unsigned value, matching "%5.5u".
  return ExNumberKey(static_cast<uint32_t>(Num));
}

void SetExEvent(pugi::xml_node node, TEvent& event, const TKsuVocFormat* ksuFormats) {
  // The code is right-aligned in four hex places, so 5 gives "   5" and 0xA001 gives "A001".
  const std::string p = "[TEvent.SetExEvent] EventID=0x" +
                        FormatMask("%4x", {static_cast<int64_t>(event.Code)}) + " ";
  // Clearing first keeps a repeated call from appending to earlier values.
  event.ExEvents.clear();
  try {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
      if (!SameText(DomName(child), "ExData")) continue;
      TExEvent ex;
      try {
        // A missing or non-integer Num is logged and then treated as 0, which drops the value
        // below.
        ex.Num = IntAttr(child, "Num");
      } catch (const std::exception& e) {
        WriteLog(p + "Num" + " Exception: " + e.what());
        ex.Num = 0;
      }
      if (ex.Num == 0) continue;
      ex.Name = std::string(Trim(TextAttr(child, "Name")));
      try {
        // A bad Size is logged, but the value is still stored with Size 0.
        ex.Size = IntAttr(child, "Size");
      } catch (const std::exception& e) {
        WriteLog(p + "Size" + " Exception: " + e.what());
        ex.Size = 0;
      }
      ex.Type = TextAttr(child, "Type");
      ex.Cast = TextAttr(child, "Cast");
      ex.Ed = TextAttr(child, "Ed");
      ex.VFormat = TextAttr(child, "VFormat");
      const std::string_view vformat = Trim(ex.VFormat);
      // Only codes above 40960 (0xA000) are checked, and only when the trimmed VFormat is
      // non-empty. With no controller list, each such value is logged. The value is stored either
      // way.
      if (event.Code > 40960 && !vformat.empty() &&
          !(ksuFormats && ksuFormats->GetFormat(vformat))) {
        WriteLog(p + ex.VFormat + " не описан в словаре.");
      }
      event.ExEvents.push_back(std::move(ex));
    }
  } catch (const std::exception& e) {
    // A failure here stops reading later ExData children but keeps those already pushed.
    WriteLog(p + "Exception: " + e.what());
  }
}

TEvent* TEventVocabulary::SeekEvent(std::string_view key) const {
  // With nothing loaded the keyed index is not searched at all.
  if (count_ == 0) return nullptr;
  return events_.Find(key);
}

TEvent* TEventVocabulary::SeekEvent(uint32_t code) const {
  auto it = byCode_.find(code);
  return it == byCode_.end() ? nullptr : it->second;
}

void TEventVocabulary::ResetCounters() {
  events_.ForEach([](TEvent& e) { e.Counter = 0; });
}

void TEventVocabulary::Reset() {
  // Both containers are cleared together so byCode_ never keeps pointers to freed descriptions.
  events_.Clear();
  byCode_.clear();
  count_ = 0;
}

void TEventVocabulary::LoadEvents(pugi::xml_node parent, bool anyCase, bool trimTexts,
                                  std::string_view prefix, const TKsuVocFormat* ksuFormats,
                                  const std::function<int32_t(pugi::xml_node, uint32_t)>& stop) {
  const std::string pre(prefix);
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    const std::string name = DomName(child);
    if (anyCase ? !SameText(name, "Event") : name != "Event") continue;
    try {
      auto event = std::make_unique<TEvent>();
      try {
        // An unconvertible code such as "zz" becomes 0, and the description is then dropped below
        // without a log line.
        event->Code = static_cast<uint32_t>(CodeAttr(child, "EventId"));
      } catch (const std::exception&) {
        event->Code = 0;
      }
      event->Name = TextAttr(child, "EventName");
      if (trimTexts) event->Name = std::string(Trim(event->Name));
      // The colour is overwritten only when the name resolves, so an unknown name keeps the
      // default.
      if (const auto color = ColorFromName(Trim(TextAttr(child, "Color")))) event->Color = *color;
      std::string except = TextAttr(child, "Except");
      if (trimTexts) except = std::string(Trim(except));
      event->Except = SameText(except, "yes");
      // Filtering comes after all attributes are read, so a zero code or an empty name is dropped
      // silently.
      if (event->Code == 0 || event->Name.empty()) continue;
      // Using decimal text as the key makes "0x1F", "$1F" and "31" the same key.
      std::string key = std::to_string(event->Code);
      if (events_.Contains(key)) {
        WriteLog(pre + "Код " + key + " уже есть в словаре.");
        continue;
      }
      // The stop callback runs only for descriptions that will be stored.
      event->Stop = stop(child, event->Code);
      if (child.first_child()) SetExEvent(child, *event, ksuFormats);
      const uint32_t code = event->Code;
      // byCode_ is updated only when the index accepted the description, keeping the two
      // containers in step.
      if (TEvent* added = events_.Add(std::move(key), std::move(event))) byCode_[code] = added;
    } catch (const std::exception& e) {
      // Any other failure logs the element's XML and skips just that element.
      WriteLog(pre + "Строка XML=" + NodeXml(child) + " Exception: " + e.what());
    }
  }
  // The count is cached here; SeekEvent by text relies on it being zero before the first load.
  count_ = events_.Count();
}

bool TVocEvent::Create(const std::string& path, const THost& host,
                       const TKsuVocFormat* ksuFormats) {
  static const std::string kPrefix = "[TVocEvent.Create] ";
  // Reset comes before opening the file, so a failed load leaves an empty vocabulary.
  Reset();
  pugi::xml_document doc;
  pugi::xml_node root;
  if (OpenDictionaryFile(path, kPrefix, host, true, doc, root) != TOpenStatus::kOk) return false;
  LoadEvents(root, true, false, kPrefix, ksuFormats, [](pugi::xml_node node, uint32_t) {
    try {
      return IntAttr(node, "Stop");
    } catch (const std::exception&) {
      return 0;
    }
  });
  return true;
}

}  // namespace kalmet
