/*
 * Checks figures from their JSON text to the object tree they build and the clips that move it.
 * Some tests write small figures into a temporary folder, while others read the game's own data
 * from the source tree. Both kinds point the process-wide resources folder at their files and put
 * the previous one back at the end, since later tests in the same process would otherwise look in
 * the wrong place. Parts, clips and graphs are tied together only by names and paths, so much of
 * the work here is matching those strings against each other.
 */
#include "platform/figure_rig.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sprite.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

// Each part comes after its parent, as the parser demands. The arm has a rotation of 15 that the
// clip will override, and the socket has no picture and starts inactive.
constexpr const char* kArm = R"({"graph": "g", "facing": "right", "anchors": {"overhead": [0, 300]},
  "parts": [{"name": "torso", "picture": "p/torso", "size": [80, 120], "pivot": [0.5, 0.1], "position": [0, 100], "order": 2},
            {"name": "arm", "parent": "torso", "picture": "p/arm", "size": [20, 60], "position": [30, 90], "rotation": 15},
            {"name": "socket", "parent": "arm", "position": [0, -50], "active": false}]})";

TEST(FigureRigTest, BuildsThePartsWhereClipsAddressThemWithAnAnimatorOnTheRoot) {
  test::TempFolder dir;
  const fs::path previous = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(dir.path());
  ASSERT_TRUE(Files::WriteAtomic(dir / "fig.json", std::string_view(kArm)));
  // The track names its target by the path of part names below the root, here "torso/arm". The
  // root itself is not in the path.
  ASSERT_TRUE(Files::WriteAtomic(dir / "clip.json", std::string_view(
      R"({"length": 1, "tracks": [{"path": "torso/arm", "property": "rotation", "keys": [[0, 40]]}]})")));
  ASSERT_TRUE(Files::WriteAtomic(dir / "g.json", std::string_view(
      R"({"default": "idle", "states": [{"name": "idle", "clip": "clip"}]})")));
  {
    // The engine sits in an inner scope, so its objects are gone before the resources folder
    // changes back.
    Engine engine;
    auto rig = FigureRig::Load("fig");
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->PartPaths(), (std::vector<std::string>{"torso", "torso/arm", "torso/arm/socket"}));
    EXPECT_EQ(rig->facing, "right");
    EXPECT_FLOAT_EQ(rig->anchors.at("overhead").y, 300);
    GameObject* root = engine.CreateObject("figure");
    // The last argument is a base for the drawing order that is added to each part's own: the
    // torso's 2 becomes 102. This lets a whole figure be placed in front of or behind others.
    Animator* animator = rig->Build(engine, *root, 100);
    ASSERT_TRUE(animator);
    EXPECT_EQ(root->GetComponent<Animator>(), animator);
    GameObject* arm = FindPath(*root, "torso/arm");
    ASSERT_TRUE(arm);
    EXPECT_FLOAT_EQ(arm->transform().localRotation, 40);  // the first pose landed on the built part
    // The clip has no track for the position, so the value from the figure file stays.
    EXPECT_FLOAT_EQ(arm->transform().localPosition.x, 30);
    auto* torso = FindPath(*root, "torso")->GetComponent<Sprite>();
    EXPECT_EQ(torso->picture, "p/torso");
    EXPECT_EQ(torso->order, 102);
    EXPECT_FLOAT_EQ(torso->pivot.y, 0.1f);
    EXPECT_FLOAT_EQ(torso->size.y, 120);
    GameObject* socket = FindPath(*root, "torso/arm/socket");
    ASSERT_TRUE(socket);
    EXPECT_FALSE(socket->activeSelf());
    EXPECT_EQ(socket->GetComponent<Sprite>(), nullptr);  // no picture: a plain node
  }
  Paths::SetResourcesFolder(previous);
}

TEST(FigureRigTest, BrokenFiguresSayWhatIsWrong) {
  // Each text breaks one rule, and the message is compared in full, because it has to name the
  // part or anchor at fault for whoever edits the file. Parts are counted from 1 when they have no
  // name to be called by.
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {"[1, 2]", "not a JSON object"},
      {R"({"parts": []})", "a figure needs parts"},
      {R"({"parts": [{"picture": "x"}]})", "part 1 has no name"},
      {R"({"parts": [{"name": "a"}, {"name": "a"}]})", "part 'a' is listed twice"},
      {R"({"parts": [{"name": "arm", "parent": "torso"}, {"name": "torso"}]})",
       "part 'arm': its parent 'torso' is not listed before it"},
      {R"({"parts": [{"name": "a/b"}]})", "part 'a/b': a name cannot hold '/'"},
      {R"({"parts": [{"name": "a", "size": [10]}]})", "part 'a': size needs [x, y]"},
      {R"({"parts": [{"name": "a", "size": [0, 10]}]})", "part 'a': size must be above 0"},
      {R"({"facing": "up", "parts": [{"name": "a"}]})", "facing is \"left\" or \"right\""},
      {R"({"anchors": {"top": 3}, "parts": [{"name": "a"}]})", "anchor 'top' needs [x, y]"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a message left over from the one before cannot make a case
    // pass.
    std::string error;
    EXPECT_FALSE(FigureRig::Parse(c.json, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
  std::string error;
  // Here the wording is left open and only some message is required.
  EXPECT_FALSE(FigureRig::Parse(R"({"parts": [{"name": "a", "order": "front"}]})", &error));
  EXPECT_FALSE(error.empty());  // a field of the wrong type
}

TEST(FigureRigTest, AMissingOrUnreadableFigureIsLoggedOnceAndGivesNothing) {
  test::TempFolder dir;
  const fs::path previous = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(dir.path());
  ASSERT_TRUE(Files::WriteAtomic(dir / "bad.json", std::string_view(R"({"parts": []})")));
  LogCapture log;
  EXPECT_FALSE(FigureRig::Load("nowhere"));
  // Asked for again on purpose: the second failure gives nothing too, but adds no line. With the
  // bad file that makes two lines for three loads.
  EXPECT_FALSE(FigureRig::Load("nowhere"));
  EXPECT_FALSE(FigureRig::Load("bad"));
  EXPECT_TRUE(log.Contains("Figure not found: nowhere"));
  EXPECT_TRUE(log.Contains("Figure bad is unreadable: a figure needs parts"));
  EXPECT_EQ(log.Lines().size(), 2u);
  Paths::SetResourcesFolder(previous);
}

// The game's own figures: every state of every graph has a clip, and every
// track of every clip addresses a part the figure has, with a picture where
// the property needs one; clips leave the root (the game's to place and flip) alone.
TEST(FigureRigTest, EveryClipOfEveryFigureAddressesPartsTheFigureHas) {
  const fs::path previous = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(fs::path(BB_SOURCE_DIR) / "data");
  const auto figures = Files::ListFiles(fs::path(BB_SOURCE_DIR) / "data/figures", ".json");
  // Without this an empty or misplaced folder would leave the loops with nothing to check, and the
  // test would pass.
  ASSERT_GE(figures.size(), 8u);
  for (const auto& file : figures) {
    const std::string name = "figures/" + file.stem().string();
    auto rig = FigureRig::Load(name);
    ASSERT_TRUE(rig) << name;
    // paths holds the path of each part, drawn only of those with a picture. A track that moves or
    // turns a part needs the first; one that changes its look needs the second.
    std::set<std::string> paths, drawn;
    for (const auto& p : rig->parts) {
      paths.insert(rig->PathOf(p));
      if (!p.picture.empty()) {
        drawn.insert(rig->PathOf(p));
        EXPECT_TRUE(Resources::FindPicture(p.picture)) << name << ": no picture " << p.picture;
      }
    }
    auto graph = AnimationGraph::Load(rig->graph);
    ASSERT_TRUE(graph) << name;
    for (const auto& state : graph->states) {
      auto clip = AnimationClip::Load(state.clip);
      ASSERT_TRUE(clip) << name << ": state " << state.name;
      for (const auto& track : clip->tracks) {
        // An empty path stands for the root, whose place and direction belong to the game. A clip
        // that wrote to it would fight with that every frame.
        EXPECT_FALSE(track.path.empty()) << name << " " << state.name << ": a track moves the root";
        EXPECT_TRUE(paths.count(track.path)) << name << " " << state.name << ": no part " << track.path;
        if (track.property == "color" || track.property == "alpha" || track.property == "picture") {
          EXPECT_TRUE(drawn.count(track.path)) << name << " " << state.name << ": " << track.path << " has no picture";
        }
        if (track.property == "picture") {
          // Each picture key is looked up as well, since a missing one would show only when the
          // clip reaches that key.
          for (const auto& k : track.keys)
            EXPECT_TRUE(Resources::FindPicture(std::get<std::string>(k.value))) << name << " " << state.name;
        }
      }
    }
    for (const auto& t : graph->transitions) {
      // "*" is accepted as a source although no state has that name. A target has to be a real
      // state.
      EXPECT_TRUE(t.from == "*" || graph->FindState(t.from)) << name << ": transition from " << t.from;
      EXPECT_TRUE(graph->FindState(t.to)) << name << ": transition to " << t.to;
    }
  }
  Paths::SetResourcesFolder(previous);
}

// The states the game plays by name exist in every graph that needs them.
TEST(FigureRigTest, TheGraphsHoldEveryStateTheGamePlays) {
  const fs::path previous = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(fs::path(BB_SOURCE_DIR) / "data");
  const std::vector<std::string> enemy = {
      "walk_cycle", "prepare_attack", "attack", "death_bottom_attack", "death_high_attack", "death_middle_attack",
      "death_uppercut_attack", "death_weapon1", "death_weapon2", "death_weapon3", "damage", "dash", "fade_out", "fade_in"};
  const std::vector<std::string> fighter = {
      "idle", "slash_1", "slash_2_1", "combo_6_1", "sword_combo1", "disc_combo1", "scythe_combo1", "power_attack_6",
      "power_attack_7", "power_attack_8", "power_attack_9", "power_attack_kick", "power_attack_punch",
      "power_attack_scythe", "power_attack_sword1", "power_attack_sword2", "force_attack", "force_attack1",
      "force_attack2", "boost_range", "boost_range2", "boost_range3", "damage", "death", "victory", "katana_obtain",
      "disc_obtain", "scythe_obtain"};
  // The lists are held by pointer because six figures share the enemy list, so a state added there
  // is demanded of all six.
  const std::pair<const char*, const std::vector<std::string>*> figures[] = {
      {"kappa", &enemy}, {"kappa_fast", &enemy}, {"grolm", &enemy},      {"jumper", &enemy},
      {"miniboss", &enemy}, {"pickup", &enemy}, {"fighter", &fighter}};
  for (const auto& [figure, states] : figures) {
    auto rig = FigureRig::Load(std::string("figures/") + figure);
    ASSERT_TRUE(rig) << figure;
    auto graph = AnimationGraph::Load(rig->graph);
    ASSERT_TRUE(graph) << figure;
    // A plain expectation, so one run lists each missing state of each figure instead of stopping
    // at the first.
    for (const auto& s : *states) EXPECT_TRUE(graph->FindState(s)) << figure << " has no state " << s;
  }
  Paths::SetResourcesFolder(previous);
}

// A combo goes on blow by blow while the game holds its number, and ends the
// moment the number returns to -1; a power blow returns to idle by itself.
TEST(FigureRigTest, TheFightersCombosFollowTheAnimationNumber) {
  const fs::path previous = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(fs::path(BB_SOURCE_DIR) / "data");
  {
    Engine engine;
    GameObject* root = engine.CreateObject("fighter");
    Animator* a = FigureRig::Load("figures/fighter")->Build(engine, *root);
    ASSERT_TRUE(a);
    // The number is set before Play, because the transitions out of a combo state read it as time
    // advances.
    a->SetInteger("animationNumber", 1);
    a->Play("slash_1");
    // Just past the end of the first blow: with the number still at 1 the graph goes on to the
    // second blow and not to idle.
    a->Advance(a->currentStateLength() + 0.01f);
    EXPECT_EQ(a->currentState(), "slash_1_2");
    a->Advance(0.05f);
    // Only 0.05 s into the second blow, so reaching idle on the next short advance shows that the
    // number alone cuts it off.
    a->SetInteger("animationNumber", -1);
    a->Advance(0.01f);
    EXPECT_EQ(a->currentState(), "idle");
    a->Play("power_attack_punch");  // the number is left as it was
    // The number is still -1 here. A power blow must not react to it, or it would be cut off as
    // soon as it begins.
    a->Advance(0.1f);
    EXPECT_EQ(a->currentState(), "power_attack_punch");
    // Together with the 0.1 s before, this goes past the blow's end whatever its length.
    a->Advance(a->currentStateLength());
    EXPECT_EQ(a->currentState(), "idle");
    a->SetInteger("animationNumber", -90);
    a->Play("victory");  // the victory pose shares the death pose's number
    // 3 s with the shared number set must not pull the figure out of victory and into death.
    a->Advance(3);
    EXPECT_EQ(a->currentState(), "victory");
  }
  Paths::SetResourcesFolder(previous);
}

}  // namespace
}  // namespace bb::platform
