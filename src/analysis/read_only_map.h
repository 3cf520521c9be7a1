#pragma once
// A read-only view of a SortedMap: the analysis hands out its onsets, beats and
// changes through it. The view always shows the map's current content; every
// write fails with ReadOnlyError.

#include <cstddef>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "analysis/sorted_map.h"

namespace bb::analysis {

class ReadOnlyError : public std::logic_error {
 public:
  ReadOnlyError() : std::logic_error("This dictionary is read-only") {}
};

// The keys or the values of a run of (key, value) items, in their order.
template <typename Item, bool Keys>
class ItemParts {
 public:
  using value_type = std::conditional_t<Keys, typename Item::first_type, typename Item::second_type>;

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ItemParts::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    iterator() = default;
    explicit iterator(const Item* at) : at_(at) {}
    reference operator*() const {
      if constexpr (Keys) {
        return at_->first;
      } else {
        return at_->second;
      }
    }
    pointer operator->() const { return &**this; }
    iterator& operator++() {
      ++at_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    const Item* at_ = nullptr;
  };

  explicit ItemParts(std::span<const Item> items) : items_(items) {}
  iterator begin() const { return iterator(items_.data()); }
  iterator end() const { return iterator(items_.data() + items_.size()); }
  std::size_t size() const { return items_.size(); }

 private:
  std::span<const Item> items_;
};

template <typename K, typename V>
class ReadOnlyMap {
 public:
  using Item = typename SortedMap<K, V>::Item;

  explicit ReadOnlyMap(const SortedMap<K, V>& map) : map_(&map) {}

  // Lookup of a key that must be present; std::out_of_range otherwise.
  const V& operator[](const K& key) const {
    const V* value = map_->Find(key);
    if (!value) throw std::out_of_range("no such key in the map");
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
  ItemParts<Item, true> Keys() const { return ItemParts<Item, true>(Items()); }
  ItemParts<Item, false> Values() const { return ItemParts<Item, false>(Items()); }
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
