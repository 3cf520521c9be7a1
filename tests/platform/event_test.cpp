#include <gtest/gtest.h>

#include <vector>

#include "platform/event.h"

namespace bb::platform {
namespace {

TEST(Event, InvokesInOrderAndRemovesById) {
  Event<int> e;
  std::vector<int> got;
  const auto a = e.Add([&](int v) { got.push_back(v); });
  e.Add([&](int v) { got.push_back(v * 10); });
  e.Invoke(2);
  EXPECT_EQ(got, (std::vector<int>{2, 20}));
  EXPECT_TRUE(e.Remove(a));
  EXPECT_FALSE(e.Remove(a));
  e.Invoke(3);
  EXPECT_EQ(got, (std::vector<int>{2, 20, 30}));
}

TEST(Event, ListenersMayChangeTheListWhileInvoked) {
  Event<> e;
  int calls = 0, late = 0;
  ListenerId self = 0;
  self = e.Add([&] {
    ++calls;
    e.Remove(self);               // removes itself
    e.Add([&] { ++late; });       // not called during this invoke
  });
  ListenerId second = e.Add([&] { ++calls; });
  e.Add([&] { e.Remove(second); });
  e.Invoke();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(late, 0);
  e.Invoke();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(late, 1);
}

TEST(CountedEvent, ListenerCountRules) {
  CountedEvent<int> e;
  EXPECT_FALSE(e.HasListeners());
  const auto a = e.AddListener([](int) {});
  e.AddListener([](int) {});
  EXPECT_EQ(e.listenerCount, 2);
  e.RemoveListener(a);
  EXPECT_EQ(e.listenerCount, 1);
  e.RemoveListener(a);  // not there any more: nothing removed, nothing counted
  EXPECT_EQ(e.listenerCount, 1);
  // Removing all at once leaves the count as it was, so the event still counts
  // as listened to.
  e.RemoveAllListeners();
  EXPECT_EQ(e.listenerCount, 1);
  EXPECT_EQ(e.ActualListeners(), 0u);
  EXPECT_TRUE(e.HasListeners());

  CountedEvent<> scene;
  scene.sceneListeners = 1;  // wired up in the scene set-up
  EXPECT_TRUE(scene.HasListeners());
  scene.sceneListeners = 0;
  const auto b = scene.AddListener([] {});
  scene.RemoveListener(b);
  EXPECT_FALSE(scene.HasListeners());
}

}  // namespace
}  // namespace bb::platform
