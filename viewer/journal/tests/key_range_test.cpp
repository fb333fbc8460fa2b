/*
 * Checks EmptyRangeCause, which gets a session's keys as a count plus an index accessor and the
 * --from and --to texts. It returns an empty string when the range selects a key, and otherwise a
 * Russian sentence saying why none is selected. The cases cover an empty session, reversed bounds,
 * bounds past either end, a gap between neighbours, and a bound of another kind (time or "$"
 * record number) than the session's keys.
 */
#include "journal/key_range.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalmet {
namespace {

// The lambda reads the vector through the captured reference, so the vector must outlive the list;
// each case points at a vector declared in the test body.
TKeyList Keys(const std::vector<TEventKey>& keys) {
  return {static_cast<int>(keys.size()), [&keys](int i) { return keys[static_cast<size_t>(i)]; }};
}

TEST(EmptyRangeCause, SaysWhyARangeSelectsNothingInTheSessionsKeys) {
  const std::vector<TEventKey> times = {"2024.03.12 10:00:00.000", "2024.03.12 11:00:00.000",
                                        "2024.03.13 09:00:00.000"};
  const std::vector<TEventKey> records = {TEventKey::Record(0x10), TEventKey::Record(0x2A)};
  struct Case {
    const char* name;
    const std::vector<TEventKey>* keys;
    const char* from;
    const char* to;
    const char* cause;  // "" when something is selected
  };
  // With no bounds an empty session gives no cause; the same list with --from 2024 gives the
  // empty-session cause.
  const std::vector<TEventKey> none;
  const Case cases[] = {
      {"no bounds", &none, "", "", ""},
      {"a day", &times, "2024.03.12", "2024.03.12 23", ""},
      {"bounds in either case", &records, "$00000000000002a", "", ""},
      {"a time bound before every record key selects them", &records, "", "2024", ""},
      {"empty list", &none, "2024", "", "в сеансе нет ни одной записи"},
      {"from after to", &times, "2024.03.13", "2024.03.12",
       "--from «2024.03.13» больше, чем --to «2024.03.12»"},
      {"after the last", &times, "2025", "",
       "последняя запись сеанса — «2024.03.13 09:00:00.000», а --from «2025» позже неё"},
      {"before the first", &times, "", "2023.12.31",
       "первая запись сеанса — «2024.03.12 10:00:00.000», а --to «2023.12.31» раньше неё"},
      // A key is longer than its beginning: --to 2024.03.12 ends before the keys of that day.
      {"to a day's beginning", &times, "", "2024.03.12",
       "первая запись сеанса — «2024.03.12 10:00:00.000», а --to «2024.03.12» раньше неё"},
      {"between two", &times, "2024.03.12 12", "2024.03.12 13",
       "между соседними записями «2024.03.12 11:00:00.000» и «2024.03.13 09:00:00.000» других "
       "нет"},
      {"time bound on record keys", &records, "2024.03.12", "",
       "ключи записей этого сеанса — «$» и номер записи (например, «$000000000000010»), а "
       "--from «2024.03.12» — время"},
      {"record bound on time keys", &times, "", "$1",
       "ключи записей этого сеанса — время «гггг.мм.дд чч:мм:сс.ззз» (например, "
       "«2024.03.12 10:00:00.000»), а --to «$1» — номер записи"},
      {"record keys past the last", &records, "$00000000000002B", "",
       "последняя запись сеанса — «$00000000000002A», а --from «$00000000000002B» позже неё"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the case name to any failure in this iteration.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EmptyRangeCause(Keys(*c.keys), c.from, c.to), c.cause);
  }
}

}  // namespace
}  // namespace kalmet
