#pragma once
// A read-only view of a SortedMap: the analysis hands out its onsets, beats and
// changes through it. The view always shows the map's current content; every
// write fails with ReadOnlyError.

#include <ranges>
#include <span>
#include <stdexcept>
#include <string>

#include "analysis/sorted_map.h"

namespace bb::analysis {

class ReadOnlyError : public std::logic_error {
 public:
  ReadOnlyError() : std::logic_error("This dictionary is read-only") {}
};

template <typename K, typename V>
class ReadOnlyMap {
 public:
  using Item = typename SortedMap<K, V>::Item;

  explicit ReadOnlyMap(const SortedMap<K, V>& map) : map_(&map) {}

  // Lookup of a key that must be present; std::out_of_range otherwise.
  const V& operator[](const K& key) const {
    const V* value = map_->Find(key);
    if (!value) throw std::out_of_range("The given key was not present in the dictionary");
    return *value;
  }
  const V* Find(const K& key) const { return map_->Find(key); }
  bool TryGetValue(const K& key, V& value) const {
    const V* found = map_->Find(key);
    if (found) value = *found;
    return found != nullptr;
  }
  bool ContainsKey(const K& key) const { return map_->Contains(key); }
  int Count() const { return map_->Count(); }

  // Keys and values in ascending key order.
  auto Keys() const { return std::views::keys(Items()); }
  auto Values() const { return std::views::values(Items()); }
  std::span<const Item> Items() const { return map_->Items(); }
  auto begin() const { return map_->begin(); }
  auto end() const { return map_->end(); }

  // The writes of a map, all refused.
  [[noreturn]] void Add(const K&, const V&) const { throw ReadOnlyError(); }
  [[noreturn]] void Set(const K&, const V&) const { throw ReadOnlyError(); }
  bool Remove(const K&) const { throw ReadOnlyError(); }
  [[noreturn]] void Clear() const { throw ReadOnlyError(); }

 private:
  const SortedMap<K, V>* map_;
};

}  // namespace bb::analysis
