/*
 * Checks that a ReadOnlyMap reads through to the SortedMap it was made from, so later changes to
 * that map show, while its own writing methods throw ReadOnlyError and change nothing. The
 * SortedMap test covers what the view relies on: iteration in key order and one entry per key.
 */
#include "analysis/read_only_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace bb::analysis {
namespace {

TEST(ReadOnlyMap, ReadsTheLiveMapAndRefusesWrites) {
  SortedMap<int, float> map;
  map.Set(30, 3.0f);
  map.Set(10, 1.0f);
  const ReadOnlyMap<int, float> view(map);
  map.Set(20, 2.0f);  // seen by the view

  EXPECT_EQ(view.Count(), 3);
  EXPECT_EQ(view[20], 2.0f);
  // A missing key throws; it is not inserted with a default value.
  EXPECT_THROW(view[15], std::out_of_range);
  EXPECT_TRUE(view.ContainsKey(10));
  EXPECT_FALSE(view.ContainsKey(11));
  float value = -1;
  EXPECT_TRUE(view.TryGetValue(30, value));
  EXPECT_EQ(value, 3.0f);
  // A failed lookup leaves the output alone, so the 3.0 found for key 30 is still there.
  EXPECT_FALSE(view.TryGetValue(31, value));
  EXPECT_EQ(value, 3.0f);
  EXPECT_EQ(view.Find(31), nullptr);

  std::vector<int> keys(view.Keys().begin(), view.Keys().end());
  std::vector<float> values(view.Values().begin(), view.Values().end());
  EXPECT_EQ(keys, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(values, (std::vector<float>{1, 2, 3}));
  int visited = 0;
  for (const auto& [key, v] : view) visited += key * static_cast<int>(v);
  EXPECT_EQ(visited, 10 + 40 + 90);

  const std::function<void()> writes[] = {[&] { view.Add(40, 4.0f); }, [&] { view.Set(10, 0.0f); },
                                          [&] { view.Remove(10); }, [&] { view.Clear(); }};
  for (const auto& write : writes) {
    try {
      write();
      ADD_FAILURE() << "a write went through";
    } catch (const ReadOnlyError& e) {
      EXPECT_STREQ(e.what(), "This dictionary is read-only");
    }
  }
  EXPECT_EQ(view.Count(), 3);
  EXPECT_EQ(map.Find(10) ? *map.Find(10) : 0.0f, 1.0f);
}

TEST(SortedMap, KeepsKeysInOrderWhateverTheInsertionOrder) {
  SortedMap<int, int> map;
  // The second 9 overwrites the first, so six calls leave five keys.
  for (const int key : {5, 1, 9, 3, 9, 7}) map.Set(key, key * 10);
  map.Set(3, 33);
  std::vector<int> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(*map.Find(3), 33);
  EXPECT_TRUE(map.Erase(5));
  EXPECT_FALSE(map.Erase(5));
  // The bound itself stays: 1 and 3 go, 7 and 9 remain.
  map.EraseBelow(7);
  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(map.Items().front().first, 7);
}

}  // namespace
}  // namespace bb::analysis
