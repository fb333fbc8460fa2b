// The internal ids of the two-level tree models (journal and trace): a line at the top
// level, or a value row below the line of a given row.
//
// The tree keeps an expanded line as a persistent index, which Qt files in hash tables
// keyed by row * 16 + column + internal id with open addressing on the low bits. Lines
// with a constant id would all fall on every sixteenth bucket, and expanding a few hundred
// thousand of them would take time growing with their square. A top-level id of the row
// times an odd number spreads the lines over all buckets; its high bit tells it from the
// small ids of value rows.
#pragma once

#include <QtGlobal>

namespace kalmet::shell::tree_ids {

inline constexpr quintptr kTopBit = quintptr(1) << (sizeof(quintptr) * 8 - 1);

inline quintptr Top(int row) {
  return kTopBit | ((static_cast<quintptr>(row) * 0x9E3779B1u) & ~kTopBit);
}
inline bool IsTop(quintptr id) {
  return (id & kTopBit) != 0;
}
// A value row's id: its line's row + 1.
inline quintptr Child(int lineRow) {
  return static_cast<quintptr>(lineRow) + 1;
}
inline int LineOf(quintptr childId) {
  return static_cast<int>(childId - 1);
}

}  // namespace kalmet::shell::tree_ids
