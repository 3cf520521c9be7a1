#pragma once
// One side's live enemies, head (nearest the fighter) first. The links live in
// the enemies themselves, so inserting after an enemy, taking the head and
// reaching an enemy's predecessor cost the same whatever the lane holds, and
// nothing is allocated.

#include <cstddef>
#include <iterator>

#include "level/lane_enemy.h"

namespace bb {

class Lane {
 public:
  Lane() = default;
  ~Lane() { Clear(); }
  Lane(const Lane&) = delete;
  Lane& operator=(const Lane&) = delete;

  LaneEnemy* head() const { return head_; }
  LaneEnemy* tail() const { return tail_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool Contains(const LaneEnemy& enemy) const { return enemy.lane_ == this; }

  // The neighbour nearer the fighter and the one further out; null at the ends.
  static LaneEnemy* Previous(const LaneEnemy& enemy) { return enemy.lanePrev_; }
  static LaneEnemy* Next(const LaneEnemy& enemy) { return enemy.laneNext_; }

  // An enemy still in a lane (this or another) leaves it first.
  void PushBack(LaneEnemy& enemy) { InsertAfter(tail_, enemy); }
  void PushFront(LaneEnemy& enemy) { InsertAfter(nullptr, enemy); }
  // Right behind `after`, or as the new head when `after` is null. An `after`
  // outside this lane puts the enemy at the tail.
  void InsertAfter(LaneEnemy* after, LaneEnemy& enemy);
  // Takes the head out; null for an empty lane.
  LaneEnemy* PopHead();
  // Does nothing for an enemy of another lane.
  void Remove(LaneEnemy& enemy);
  void Clear();

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = LaneEnemy*;
    using difference_type = std::ptrdiff_t;
    using pointer = LaneEnemy* const*;
    using reference = LaneEnemy*;
    iterator() = default;
    explicit iterator(LaneEnemy* at) : at_(at) {}
    LaneEnemy* operator*() const { return at_; }
    iterator& operator++() {
      at_ = at_->laneNext_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator&) const = default;

   private:
    LaneEnemy* at_ = nullptr;
  };
  iterator begin() const { return iterator(head_); }
  iterator end() const { return iterator(); }

 private:
  LaneEnemy* head_ = nullptr;
  LaneEnemy* tail_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace bb
