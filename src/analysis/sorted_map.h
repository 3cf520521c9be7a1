#pragma once
// A map kept as one sorted array of (key, value) pairs. The analysis results
// (onsets, beats, changes) live in these: reserved once per song, appended in
// frame order, so filling them during a song allocates nothing.

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace bb::analysis {

template <typename K, typename V>
class SortedMap {
 public:
  using Item = std::pair<K, V>;

  void Reserve(std::size_t capacity) { items_.reserve(capacity); }
  void Clear() { items_.clear(); }
  void ShrinkToFit() { items_.shrink_to_fit(); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  const V* Find(const K& key) const {
    auto it = LowerBound(key);
    return it != items_.end() && it->first == key ? &it->second : nullptr;
  }
  V* Find(const K& key) {
    return const_cast<V*>(static_cast<const SortedMap&>(*this).Find(key));
  }
  bool Contains(const K& key) const { return Find(key) != nullptr; }

  // Inserts or replaces. Keys arriving in ascending order are appended.
  void Set(const K& key, V value) {
    if (items_.empty() || items_.back().first < key) {
      items_.emplace_back(key, std::move(value));
      return;
    }
    auto it = LowerBound(key);
    if (it != items_.end() && it->first == key) {
      it->second = std::move(value);
    } else {
      items_.emplace(it, key, std::move(value));
    }
  }
  bool Erase(const K& key) {
    auto it = LowerBound(key);
    if (it == items_.end() || it->first != key) return false;
    items_.erase(it);
    return true;
  }
  // Removes every item whose key is below `key`.
  void EraseBelow(const K& key) { items_.erase(items_.begin(), LowerBound(key)); }

  std::span<const Item> Items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  typename std::vector<Item>::const_iterator LowerBound(const K& key) const {
    return std::lower_bound(items_.begin(), items_.end(), key,
                            [](const Item& item, const K& k) { return item.first < k; });
  }
  typename std::vector<Item>::iterator LowerBound(const K& key) {
    return std::lower_bound(items_.begin(), items_.end(), key,
                            [](const Item& item, const K& k) { return item.first < k; });
  }

  std::vector<Item> items_;
};

}  // namespace bb::analysis
