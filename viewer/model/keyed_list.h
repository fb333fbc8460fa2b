// Keyed lists: an owning list (each entry owns its object) and a referring list (objects
// owned elsewhere). Keys are texts, sorted without regard to case, or any key type with
// its own KeyLess and equality (the journal's numeric keys).
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "session/big_block.h"
#include "session/delphi_text.h"

namespace kalmet {

inline bool KeyLess(const std::string& a, const std::string& b) {
  return CompareText(a, b) < 0;
}
inline bool KeyEqual(const std::string& a, const std::string& b) {
  return SameText(a, b);
}

template <typename T, typename Holder, typename K = std::string>
class TKeyedListBase {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  const K& Key(int i) const {
    static const K kEmpty{};
    return InRange(i) ? items_[static_cast<size_t>(i)].first : kEmpty;
  }
  T* Object(int i) const {
    return InRange(i) ? Ptr(items_[static_cast<size_t>(i)].second) : nullptr;
  }

  // Ascending by key; equal keys keep their order. A list already in order (as decoders
  // mostly fill them) is only checked.
  void Sort() {
    const auto less = [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); };
    if (std::is_sorted(items_.begin(), items_.end(), less)) return;
    std::stable_sort(items_.begin(), items_.end(), less);
  }

  // Ascending by `less` over the objects (entries without one last); equal ones keep their
  // order. A list already in order is only checked.
  template <typename Less>
  void SortByObject(Less less) {
    const auto byObject = [&less](const auto& a, const auto& b) {
      const T* x = Ptr(a.second);
      const T* y = Ptr(b.second);
      return x && (!y || less(*x, *y));
    };
    if (std::is_sorted(items_.begin(), items_.end(), byObject)) return;
    std::stable_sort(items_.begin(), items_.end(), byObject);
  }

  // Position of the first entry with exactly this key (texts: case-insensitive), or -1.
  int IndexOf(const K& key) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (KeyEqual(items_[i].first, key)) return static_cast<int>(i);
    }
    return -1;
  }

 protected:
  bool InRange(int i) const { return i >= 0 && static_cast<size_t>(i) < items_.size(); }
  static T* Ptr(const std::unique_ptr<T>& p) { return p.get(); }
  static T* Ptr(T* p) { return p; }
  TBigVector<std::pair<K, Holder>> items_;
};

template <typename T, typename K = std::string>
class TOwnedList : public TKeyedListBase<T, std::unique_ptr<T>, K> {
 public:
  void Add(K key, std::unique_ptr<T> object) {
    this->items_.emplace_back(std::move(key), std::move(object));
  }
  void Reserve(size_t n) { this->items_.reserve(n); }
  // Frees the objects from the last to the first and empties the list.
  void Clear() {
    while (!this->items_.empty()) this->items_.pop_back();
  }
};

template <typename T, typename K = std::string>
class TRefList : public TKeyedListBase<T, T*, K> {
 public:
  void Add(K key, T* object) { this->items_.emplace_back(std::move(key), object); }
  void Reserve(size_t n) { this->items_.reserve(n); }
  void Clear() { this->items_.clear(); }
};

}  // namespace kalmet
