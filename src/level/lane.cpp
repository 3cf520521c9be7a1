/*
 * Keeps a doubly linked list whose links sit inside the enemies; insertion and removal update
 * neighbours, ends, owner and count together.
 */
#include "level/lane.h"

namespace bb {

LaneEnemy::~LaneEnemy() {
  if (lane_) lane_->Remove(*this);
}

void Lane::InsertAfter(LaneEnemy* after, LaneEnemy& enemy) {
  // PushBack of the current tail lands here and leaves it in place.
  if (&enemy == after) return;
  // Unlink before reading neighbours: moving B behind A in A, B, C must see C as A's next, not B
  // itself.
  if (enemy.lane_) enemy.lane_->Remove(enemy);
  if (after && after->lane_ != this) after = tail_;
  LaneEnemy* next = after ? after->laneNext_ : head_;
  enemy.lanePrev_ = after;
  enemy.laneNext_ = next;
  enemy.lane_ = this;
  (after ? after->laneNext_ : head_) = &enemy;
  (next ? next->lanePrev_ : tail_) = &enemy;
  ++size_;
}

LaneEnemy* Lane::PopHead() {
  LaneEnemy* head = head_;
  if (head) Remove(*head);
  return head;
}

void Lane::Remove(LaneEnemy& enemy) {
  if (enemy.lane_ != this) return;
  (enemy.lanePrev_ ? enemy.lanePrev_->laneNext_ : head_) = enemy.laneNext_;
  (enemy.laneNext_ ? enemy.laneNext_->lanePrev_ : tail_) = enemy.lanePrev_;
  enemy.lanePrev_ = enemy.laneNext_ = nullptr;
  enemy.lane_ = nullptr;
  --size_;
}

void Lane::Clear() {
  while (head_) Remove(*head_);
}

}  // namespace bb
