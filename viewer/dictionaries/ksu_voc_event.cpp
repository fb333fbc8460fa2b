/*
 * Loads the controller event vocabulary from one XML file whose root holds Formats, EventGroups
 * and Events sections, which TKsuVocEvent::Create reads in that order. The format list and the
 * group list are created into caller-owned pointers as each section is reached, so a missing
 * section leaves the later ones null. A group can take in the codes of groups added before it, and
 * after loading, a paged bit table answers membership for groups 0 to 31 and codes below 65536.
 * Events get a category from groups 5 and 3 and two fixed codes, and each extra event is linked to
 * its named format.
 */
#include "dictionaries/ksu_voc_event.h"

#include <algorithm>
#include <exception>

#include "dictionaries/dictionary_file.h"
#include "dictionaries/format_mask.h"
#include "model/event_data.h"
#include "session/file_log.h"

namespace kalmet {

// ---- Controller format list ----

void TKsuVocFormat::Load(pugi::xml_node formats) {
  static const std::string kPrefix = "[TKsuVocFormat.Create] ";
  formats_.Clear();
  try {
    LoadFormatElements(formats, "Format", false, "Category", 3, 4, kPrefix, formats_);
  } catch (const std::exception& e) {
    // count_ is taken from whatever formats_ holds after the call, even when an exception ended
    // the section early.
    WriteLog(kPrefix + "Строка XML=" + NodeXml(formats) + " Exception: " + e.what());
  }
  count_ = formats_.Count();
}

TKsuFormat* TKsuVocFormat::GetFormat(std::string_view name) const {
  // Before Load, or with an empty list, no search is made.
  if (count_ == 0) return nullptr;
  return formats_.Find(name);
}

std::string TKsuVocFormat::FormatEventValue(const TKsuFormat& format, uint32_t value) const {
  return RenderEventValue(format, value, "[TKsuVocFormat.FormatEventValue] ");
}

std::string TKsuVocFormat::FormatCombo(const TKsuFormat& format, uint32_t n, int64_t code) const {
  return RenderCombo(format, n, code, "[TKsuVocFormat.FormatCombo] ");
}

std::string TKsuVocFormat::FormatBitMask(const TKsuFormat& format, uint32_t value,
                                         TEventData& event, int64_t code) const {
  static const std::string kPrefix = "[TKsuVocFormat.FormatBitMask] ";
  // Without a list nothing is added to the event's extra data.
  if (!format.HasItems()) {
    LogNoList(format, code, kPrefix);
    return {};
  }
  try {
    // Extra data is recreated, then one entry is added per list item, with item i reading bit i.
    // For example, value 5 with three items gives Да, Нет, Да, with first bytes 1, 0, 1.
    event.ExData.Create();
    for (size_t i = 0; i < format.List->size(); ++i) {
      const uint8_t state = BitSet(value, i) ? 1 : 0;
      event.ExData.Add(TExData((*format.List)[i], state ? "Да" : "Нет",
                               std::array<uint8_t, 4>{state, 0, 0, 0}, "",
                               static_cast<uint32_t>(i)));
    }
  } catch (const std::exception& e) {
    WriteLog(kPrefix + " Exception: " + e.what());
  }
  return {};
}

// ---- Event groups ----

std::string TKsuGroup::CodeKey(int i) const {
  // An out-of-range index gives the empty key.
  if (i < 0 || i >= CodeCount()) return {};
  return TKsuVocGroups::GroupKey(Codes[static_cast<size_t>(i)]);
}

bool TKsuGroup::Holds(uint32_t code) const {
  // binary_search needs Codes sorted; Load sorts them before storing.
  return std::binary_search(Codes.begin(), Codes.end(), code);
}

std::string TKsuVocGroups::GroupKey(int64_t number) {
  // The number is cast to 32 bits unsigned and zero-padded to ten digits: 7 gives "0000000007" and
  // -1 gives "4294967295".
  return FormatMask("%10.10u", {static_cast<int64_t>(static_cast<uint32_t>(number))});
}

void TKsuVocGroups::Load(pugi::xml_node groups) {
  static const std::string kPrefix = "[TKsuVocGroups.Create] ";
  groups_.Clear();
  for (pugi::xml_node child = groups.first_child(); child; child = child.next_sibling()) {
    if (DomName(child) != "EventGroup") continue;
    try {
      const int32_t id = IntAttr(child, "Id");
      const std::string name = TextAttr(child, "Name");
      const std::string ids = std::to_string(id);
      // A group element without child nodes is logged and skipped.
      if (!child.first_child()) {
        WriteLog(kPrefix + "Для группы " + ids + " нет данных.");
        continue;
      }
      // On a duplicate number the first group is kept.
      if (groups_.Contains(GroupKey(id))) {
        WriteLog(kPrefix + "Группа с номером " + ids + " уже есть в словаре.");
        continue;
      }
      std::vector<uint32_t> codes;
      // A failing Range or GroupList drops the whole group, not only that entry.
      if (!SetGroupList(child, id, codes)) continue;
      // Duplicates from overlapping entries are kept; neither Holds nor the bit table is affected
      // by them.
      std::sort(codes.begin(), codes.end());
      auto group = std::make_unique<TKsuGroup>();
      group->Number = id;
      group->Name = name;
      group->Codes = std::move(codes);
      groups_.Add(GroupKey(id), std::move(group));
    } catch (const std::exception& e) {
      WriteLog(kPrefix + "Строка XML=" + NodeXml(child) + " Exception: " + e.what());
    }
  }
  count_ = groups_.Count();
  // The table is rebuilt on each Load. Page 0 stays all zero and serves every high byte that has
  // no member.
  memberPageOf_.fill(0);
  memberPages_.assign(1, TMemberPage{});
  groups_.ForEach([this](const TKsuGroup& g) {
    // Groups outside 0 to 31 do not fit the 32-bit mask, and codes above 0xFFFF have no page;
    // SeekInGroup searches for those.
    if (g.Number < 0 || g.Number >= 32) return;
    for (uint32_t code : g.Codes) {
      if (code > 0xFFFF) continue;
      // Example: code 0x1234 in group 5 gets a page for high byte 0x12, and entry 0x34 of that
      // page gains bit 0x20.
      uint16_t& page = memberPageOf_[code >> 8];
      if (page == 0) {
        page = uint16_t(memberPages_.size());
        memberPages_.push_back(TMemberPage{});
      }
      memberPages_[page][code & 0xFF] |= uint32_t(1) << g.Number;
    }
  });
}

bool TKsuVocGroups::SetGroupList(pugi::xml_node group, int32_t id,
                                 std::vector<uint32_t>& codes) const {
  const std::string g = "[TKsuVocGroups.SetGroupList] Группа " + std::to_string(id) + ". ";
  try {
    for (pugi::xml_node child = group.first_child(); child; child = child.next_sibling()) {
      const std::string name = DomName(child);
      const std::string text = child.text().get();
      if (SameText(name, "Range")) {
        if (!SetRange(text, id, codes)) return false;
      } else if (SameText(name, "GroupList")) {
        int32_t number = 0;
        try {
          number = CodeToInt(text);
        } catch (const std::exception& e) {
          WriteLog(g + "Exception: " + e.what());
          return false;
        }
        // Only groups added earlier in the file can be referenced, and the number 0 is always
        // refused.
        const TKsuGroup* other = number == 0 ? nullptr : Group(number);
        if (!other) {
          WriteLog(g + "Error: " + text);
          return false;
        }
        // A group whose children were all unknown is stored with no codes, and referencing it
        // fails here.
        if (other->Codes.empty()) {
          WriteLog(g + "Error: Group " + text + " count=0");
          return false;
        }
        codes.insert(codes.end(), other->Codes.begin(), other->Codes.end());
      } else {
        WriteLog("[TKsuVocGroups.SetGroupList] Для группы " + std::to_string(id) +
                 " что-то непонятное.");
      }
    }
  } catch (const std::exception& e) {
    WriteLog(g + "Exception: " + e.what());
    return false;
  }
  return true;
}

bool TKsuVocGroups::SetRange(const std::string& text, int32_t id,
                             std::vector<uint32_t>& codes) const {
  const std::string r = "[TKsuVocGroups.SetRange] Группа " + std::to_string(id) + ". ";
  try {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
      WriteLog(r + "Error: " + text);
      return false;
    }
    // The left bound accepts "0x" and "0X", the right bound only "0x". For example, "0x10-0x1F"
    // reads as 16 to 31, which is 16 codes.
    std::string a = ReplaceAll(ReplaceAll(text.substr(0, dash), "0x", "$"), "0X", "$");
    std::string b = ReplaceAll(text.substr(dash + 1), "0x", "$");
    const int64_t from = ToInt(a);
    const int64_t to = ToInt(b);
    // A range wider than the code space would only exhaust memory.
    if (from == 0 || to == 0 || to - from + 1 > kMaxRangeCodes) {
      WriteLog(r + "Error: " + text);
      return false;
    }
    for (int64_t c = from; c <= to; ++c) codes.push_back(static_cast<uint32_t>(c));
  } catch (const std::exception& e) {
    WriteLog(r + "Exception: " + e.what());
    return false;
  }
  return true;
}

TKsuGroup* TKsuVocGroups::Group(int32_t number) const {
  return groups_.Find(GroupKey(number));
}

bool TKsuVocGroups::SeekInGroup(int32_t group, uint32_t code) const {
  // Before any Load memberPages_ is empty, so the search below is used.
  if (group >= 0 && group < 32 && code <= 0xFFFF && !memberPages_.empty()) {
    return (memberPages_[memberPageOf_[code >> 8]][code & 0xFF] >> group & 1) != 0;
  }
  const TKsuGroup* g = Group(group);
  return g && !g->Codes.empty() && g->Holds(code);
}

// ---- Controller event vocabulary ----

bool TKsuVocEvent::Create(const std::string& path, const THost& host,
                          std::unique_ptr<TKsuVocFormat>& formats,
                          std::unique_ptr<TKsuVocGroups>& groups) {
  static const std::string kPrefix = "[TKsuVocEvent.Create] ";
  // The caller's pointers are cleared first, so objects from an earlier load never survive a
  // failed one.
  Reset();
  formats.reset();
  groups.reset();
  pugi::xml_document doc;
  pugi::xml_node root;
  switch (OpenDictionaryFile(path, kPrefix, host, true, doc, root)) {
    case TOpenStatus::kOk:
      break;
    case TOpenStatus::kRejected:
      return false;
    // An unreachable root is logged only, and loading goes on with an empty vocabulary and null
    // formats and groups.
    case TOpenStatus::kUnreachable:
      return true;
  }
  // A missing section shows a fatal report and yields a null node, which makes Create return
  // false.
  auto section = [&](const char* name) {
    const pugi::xml_node node = root.child(name);
    if (!node) {
      const std::string m = "Некорректный файл словаря <<" + FileNameOf(path) + ">>.";
      WriteLog(kPrefix + m + " Не найден: " + name);
      ReportStartupFailure(host, m, true);
    }
    return node;
  };

  const pugi::xml_node formatsNode = section("Formats");
  if (!formatsNode) return false;
  formats = std::make_unique<TKsuVocFormat>();
  formats->Load(formatsNode);

  const pugi::xml_node groupsNode = section("EventGroups");
  if (!groupsNode) return false;
  groups = std::make_unique<TKsuVocGroups>();
  groups->Load(groupsNode);

  const pugi::xml_node eventsNode = section("Events");
  if (!eventsNode) return false;
  const TKsuVocGroups& g = *groups;
  LoadEvents(eventsNode, false, true, "[TKsuVocEvent.LoadEvents] ", formats.get(),
             [&g](pugi::xml_node, uint32_t code) -> int32_t {
               if (g.InGroup5(code)) return 1;
               if (g.InGroup3(code)) return 2;
               if (code == 40961) return 3;
               if (code == 40962) return 4;
               return 0;
             });
  const TKsuVocFormat* list = formats.get();
  events_.ForEach([list](TEvent& e) {
    for (TExEvent& ex : e.ExEvents) {
      ex.FormatList = list;
      // An unknown VFormat name leaves Format null.
      ex.Format = list->GetFormat(ex.VFormat);
    }
  });
  return true;
}

}  // namespace kalmet
