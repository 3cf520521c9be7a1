/*
 * Builds scenes out of figure rigs, icons and arena layers, has the SDL backend draw them and
 * judges the resulting screenshots by their pixels. Sheet does this for a grid of cells: its scene
 * callback places the posed figures, and the check afterwards works out the same grid again in
 * screen pixels and counts what differs from the background. The icon test only asks whether the
 * pictures are found, and the arena test compares the columns beside each join. Scene layout and
 * pixel checks share their arithmetic, so a change to one has to be made in the other.
 */
#include <SDL_image.h>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/camera.h"
#include "platform/figure_rig.h"
#include "platform/files.h"
#include "platform/label.h"
#include "platform/presentation.h"
#include "platform/sdl/sdl_backend.h"
#include "sdl_window_test.h"
#include "platform/sprite.h"
#include "support/temp_folder.h"

namespace bb::platform::sdl {
namespace {

// Contact sheets of the game's figures, drawn by the real renderer: every
// figure in a few of its states, both facings, with its overlays. Each cell
// must show the figure; with BB_ART_SHEETS set the sheets are kept there to
// be looked at.
struct Cell {
  std::string figure, state;
  float at = 0.3f;  // normalised time in the state's clip
  bool mirrored = false;
  std::vector<std::string> show;  // parts switched on (overlays, weapons)
};

// Lets the tables below leave out the facing and the parts for the common case, a figure as drawn
// with nothing switched on.
Cell C(std::string figure, std::string state, float at, bool mirrored = false, std::vector<std::string> show = {}) {
  return {std::move(figure), std::move(state), at, mirrored, std::move(show)};
}

// The size given here is also written into the arithmetic below: 960 and 540 are the middle of the
// screen, and 1040 is the height left for the grid, which keeps 20 pixels free above and below.
class FigureSheetTest : public SdlWindowTest<1920, 1080> {
 protected:
  // Lays the cells out in rows of `columns`, renders, and checks each cell holds the figure.
  void Sheet(const std::string& name, const std::vector<Cell>& cells, int columns, float cellW, float cellH) {
    // In bytes this is about 41, 43, 56, the numbers the pixel check further down subtracts; they
    // have to change together.
    constexpr Color kBack{0.16f, 0.17f, 0.22f, 1};
    // Everything is captured by reference, so the scene may be loaded only while this call of
    // Sheet is running. A failed ASSERT inside leaves just the callback, and Sheet itself goes on.
    engine->RegisterScene(name, [&](Engine& e) {
      auto* cam = e.CreateObject("camera")->AddComponent<Camera>();
      cam->backgroundColor = kBack;
      // Rounds up so that a last, partly filled row counts: 18 cells in 6 columns give (18 + 5) /
      // 6 = 3.
      const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
      // The tighter direction decides. For 6 columns of 420 and 3 rows of 460 that is min(1920 /
      // 2520, 1040 / 1380) = min(0.762, 0.754), so the height sets the scale.
      cam->zoom = std::min(1920.0f / (columns * cellW), 1040.0f / (rows * cellH));
      for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        GameObject* root = e.CreateObject(c.figure + " " + c.state);
        // The grid is centred on the origin with y upwards, and a figure's root stands 12% of a
        // cell above the cell's lower edge. In a 6 by 3 sheet of 420 by 460 cells the first root
        // is at x = -2.5 * 420 = -1050 and y = 0.5 * 460 + 55.2 = 285.2.
        const float x = (col + 0.5f - columns * 0.5f) * cellW, y = (rows * 0.5f - row - 1) * cellH + cellH * 0.12f;
        root->transform().localPosition = {x, y, 0};
        if (c.mirrored) root->transform().localScale.x = -1;
        auto rig = FigureRig::Load("figures/" + c.figure);
        ASSERT_TRUE(rig) << c.figure;
        // The last argument grows by 20 per cell, so no two figures are built with the same
        // number.
        Animator* a = rig->Build(e, *root, static_cast<int>(i) * 20);
        ASSERT_TRUE(a) << c.figure;
        ASSERT_TRUE(a->graph()->FindState(c.state)) << c.figure << " " << c.state;
        // A combo's blows go on only while the game keeps its number set.
        static const std::map<std::string, int> kCombo = {{"combo_6", 0}, {"slash_1", 1}, {"slash_2", 2},
                                                          {"sword_combo", 3}, {"disc_combo", 4}, {"scythe_combo", 5}};
        // Matches by the start of the name: "combo_6_2" takes 0, "slash_2_1" takes 2 and
        // "sword_combo1" takes 3. No entry is the beginning of another, so at most one applies,
        // and a state without a match leaves the number alone.
        for (const auto& [prefix, n] : kCombo)
          if (c.state.rfind(prefix, 0) == 0) a->SetInteger("animationNumber", n);
        a->Play(c.state, c.at);
        a->speed = 0;  // hold the pose
        for (const auto& part : c.show) {  // after the pose, which may switch parts itself
          const FigurePart* p = rig->FindPart(part);
          ASSERT_TRUE(p) << part;
          FindPath(*root, rig->PathOf(*p))->SetActive(true);
        }
        auto* label = e.CreateObject("label")->AddComponent<Label>(c.state, 20);
        // Turns the cell's lower left corner from world units into screen pixels, where y grows
        // downwards. With the 30 taken off below, the label's box starts 26 pixels above the
        // cell's lower edge, in the strip the ink count leaves out.
        const Vec2 at{960 + (x - cellW * 0.5f) * cam->zoom, 540 - (y - cellH * 0.12f) * cam->zoom + 4};
        label->rect = {at.x, at.y - 30, cellW * cam->zoom, 28};
        label->style.hAlign = HAlign::Center;
      }
    });
    engine->LoadScene(name);
    engine->StepFrames(2);
    const char* keep = std::getenv("BB_ART_SHEETS");
    const fs::path file = keep ? fs::path(keep) / (name + ".png") : dir / (name + ".png");
    // This only places the request; the file is read after the following step, which draws the
    // frame to be saved.
    backend->RequestScreenshot(file);
    engine->Step();
    SDL_Surface* shot = IMG_Load(file.string().c_str());
    ASSERT_NE(shot, nullptr);
    // SDL_PIXELFORMAT_RGBA32 means the bytes lie in the order R, G, B, A on any machine, which
    // lets the check index them as p[0] to p[2].
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    const int rows = static_cast<int>((cells.size() + columns - 1) / columns);
    // Must stay the same formula as the camera's zoom in the scene, or the cells searched here
    // would not be the cells drawn.
    const float zoom = std::min(1920.0f / (columns * cellW), 1040.0f / (rows * cellH));
    const float left = 960 - columns * cellW * zoom * 0.5f, top = 540 - rows * cellH * zoom * 0.5f;
    for (size_t i = 0; i < cells.size(); ++i) {
      const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
      int inked = 0, total = 0;
      // The cell's upper part (labels sit at its foot), counted where it differs from the background.
      for (int y = static_cast<int>(top + row * cellH * zoom); y < static_cast<int>(top + (row + 0.85f) * cellH * zoom); y += 3)
        for (int x = static_cast<int>(left + col * cellW * zoom); x < static_cast<int>(left + (col + 1) * cellW * zoom); x += 3) {
          // Rounding can put a sample just outside the picture; such samples count neither as
          // inked nor towards the total.
          if (x < 0 || y < 0 || x >= rgba->w || y >= rgba->h) continue;
          // The pitch is in bytes and may exceed four times the width, so rows are stepped by it
          // and not by the width.
          const Uint8* p = px + y * rgba->pitch + x * 4;
          ++total;
          // The three channel differences are added up, and the margin of 30 lets small rounding
          // differences in the background pass as empty.
          if (std::abs(p[0] - 41) + std::abs(p[1] - 43) + std::abs(p[2] - 56) > 30) ++inked;
        }
      // Asks for more than 1/80 of the samples. A 420 by 460 cell at zoom 0.754 has roughly 10,400
      // of them, so about 130 must differ; the share is low because a thin or fading pose covers
      // little.
      EXPECT_GT(inked, total / 80) << cells[i].figure << " in " << cells[i].state << " hardly shows";
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
  }

  // Takes the pictures when BB_ART_SHEETS is not set.
  test::TempFolder dir;
};

TEST_F(FigureSheetTest, TheFighterShowsInItsStatesAndWithEachWeapon) {
  std::vector<Cell> cells = {
      C("fighter", "idle", 0.2f),          C("fighter", "slash_1", 0.3f),     C("fighter", "slash_2_1", 0.3f),
      C("fighter", "combo_6_2", 0.3f),     C("fighter", "sword_combo1", 0.3f), C("fighter", "disc_combo1", 0.05f),
      C("fighter", "scythe_combo1", 0.3f), C("fighter", "power_attack_8", 0.4f), C("fighter", "power_attack_sword1", 0.4f),
      C("fighter", "force_attack", 0.4f),  C("fighter", "boost_range", 0.3f), C("fighter", "damage", 0.3f),
      C("fighter", "death", 0.99f),        C("fighter", "victory", 0.25f),    C("fighter", "katana_obtain", 0.6f),
      C("fighter", "scythe_obtain", 0.6f), C("fighter", "slash_1", 0.3f, true), C("fighter", "idle", 0.2f, true, {"sword"}),
  };
  Sheet("fighter_sheet", cells, 6, 420, 460);
}

// Each figure adds eight cells and the sheet has eight columns, so every figure gets a row of its
// own. A cell added to the loop needs the column count raised with it to keep that.
TEST_F(FigureSheetTest, EveryEnemyShowsWalkingPreparingStrikingHurtAndDying) {
  std::vector<Cell> cells;
  for (const char* f : {"kappa", "kappa_fast", "grolm", "jumper", "miniboss"}) {
    cells.push_back(C(f, "walk_cycle", 0.25f, true));  // from the left lane, facing right
    cells.push_back(C(f, "walk_cycle", 0.25f, false, {"shield"}));
    cells.push_back(C(f, "prepare_attack", 0.2f, false, {"armour", "helmet"}));
    cells.push_back(C(f, "attack", 0.5f));
    cells.push_back(C(f, "damage", 0.3f));
    cells.push_back(C(f, "death_uppercut_attack", 0.99f));
    cells.push_back(C(f, "death_weapon1", 0.6f));
    cells.push_back(C(f, "fade_out", 0.5f));
  }
  Sheet("enemy_sheet", cells, 8, 480, 500);
}

TEST_F(FigureSheetTest, ThePickupAndTheThrownDiscShow) {
  // One row of four, so here the width decides: min(1920 / 1200, 1040 / 300) = 1.6.
  Sheet("props_sheet", {C("pickup", "walk_cycle", 0.3f), C("pickup", "damage", 0.2f), C("disc", "spin", 0.3f),
                        C("disc", "spin", 0.3f, true)},
        4, 300, 300);
}

TEST_F(FigureSheetTest, TheBonusAndKindIconsShow) {
  engine->RegisterScene("icons", [](Engine& e) {
    e.CreateObject("camera")->AddComponent<Camera>()->backgroundColor = {0.16f, 0.17f, 0.22f, 1};
    const char* icons[] = {"bonus_reach_zone", "bonus_health", "bonus_force", "bonus_sword", "bonus_disc", "bonus_scythe",
                           "kind_normal", "kind_shielded", "kind_armored", "kind_jumper", "kind_charger", "kind_boss",
                           "step_none", "step_jump", "step_armor", "step_null"};
    // The bound has to match the length of the list above.
    for (int i = 0; i < 16; ++i) {
      auto* s = e.CreateObject(icons[i])->AddComponent<Sprite>(std::string("sprites/icons/") + icons[i], Vec2{200, 200});
      // Six to a row, from the top down: icon 7 is column 1 of row 1 and lands at x = (1 - 2.5) *
      // 280 = -420, y = 0. The division i / 6 is meant to be a whole-number one.
      s->gameObject().transform().localPosition = {(i % 6 - 2.5f) * 280, 300.0f - (i / 6) * 300.0f, 0};
    }
  });
  engine->LoadScene("icons");
  engine->Step();
  for (Graphic* g : Graphic::All()) {
    // This scene creates sprites and no other graphics, so a failed cast means something foreign
    // is in the list.
    auto* s = dynamic_cast<Sprite*>(g);
    ASSERT_TRUE(s);
    EXPECT_TRUE(Resources::FindPicture(s->picture)) << s->picture;
  }
  const char* keep = std::getenv("BB_ART_SHEETS");
  if (keep) {
    backend->RequestScreenshot(fs::path(keep) / "icons_sheet.png");
    engine->Step();
  }
}

// An arena: its three layers laid out piece beside piece (each piece of a layer
// next to the others, so the joins show), with figures standing on the ground.
// The joins must not show: the columns either side of each join match.
void ArenaScene(Engine& e, const nlohmann::json& arena, std::vector<float>* joins) {
  auto* cam = e.CreateObject("camera")->AddComponent<Camera>();
  // At 0.45 the screen shows 1920 / 0.45, about 4267 units across, wide enough for figures from
  // -1700 to 1500.
  cam->zoom = 0.45f;
  cam->gameObject().transform().localPosition = {0, 180, 0};
  const auto& bg = arena["background"];
  cam->backgroundColor = {bg[0].get<float>(), bg[1].get<float>(), bg[2].get<float>(), 1};
  for (const auto& layer : arena["layers"]) {
    const float gap = layer["gap"][0].get<float>();
    const auto& pieces = layer["pieces"];
    for (int i = -2; i <= 1; ++i) {
      // Adding 2 keeps the index from going negative before the modulo. With three pieces the four
      // places take 0, 1, 2, 0, so the wrap from last to first is laid out too.
      const auto& piece = pieces[static_cast<size_t>(i + 2) % pieces.size()];
      auto* s = e.CreateObject("piece")->AddComponent<Sprite>(piece["picture"].get<std::string>(),
                                                               Vec2{piece["size"][0].get<float>(), piece["size"][1].get<float>()});
      s->pivot = {piece["pivot"][0].get<float>(), piece["pivot"][1].get<float>()};
      s->order = layer["order"].get<int>();
      s->gameObject().transform().localPosition = {(i + 0.5f) * gap, layer["y"][0].get<float>(), 0};
    }
    // The pieces are centred on half gaps, so neighbours meet at whole ones. The camera stands at
    // x = 0, which makes the screen column simply 960 plus the scaled distance: a gap of 1000
    // gives 510, 960 and 1410.
    for (int i = -1; i <= 1; ++i) joins->push_back(960 + i * gap * cam->zoom);
  }
  // The strike zone around the fighter: the left half lit (an enemy stands ready in it).
  for (int side : {-1, 1}) {
    auto* half = e.CreateObject("zone half")->AddComponent<Sprite>("sprites/zone/half", Vec2{420, 60});
    // The left half is anchored at its right edge and the right half at its left edge, so both
    // start at the fighter and spread 420 units outwards, to where the borders stand.
    half->pivot = {side < 0 ? 1.0f : 0.0f, 1};
    half->order = -50;
    half->color = side < 0 ? Color{1, 0.85f, 0.3f, 0.7f} : Color{0.4f, 0.8f, 1, 0.35f};
    auto* border = e.CreateObject("zone border")->AddComponent<Sprite>("sprites/zone/border", Vec2{60, 360});
    border->gameObject().transform().localPosition = {side * 420.0f, -30, 0};
    border->pivot = {0.5f, 0};
    border->order = -50;
  }
  // Enemies as a fight shows them: facing the fighter, overlays on, kind and
  // bonus markers and the health bar above them (at the rig's "overhead" anchor).
  const struct {
    const char* figure;
    float x;
    bool mirrored;
    // A null overlay, kind or bonus means that this figure is shown without it; the health bar
    // comes only with a kind.
    const char* overlay;
    const char* kind;
    const char* bonus;
  } standing[] = {{"fighter", 0, false, nullptr, nullptr, nullptr},
                  {"kappa", -380, true, "shield", "kind_shielded", "bonus_health"},
                  {"grolm", -1150, true, "armour", "kind_armored", "bonus_sword"},
                  {"kappa_fast", 560, false, nullptr, "kind_charger", nullptr},
                  {"jumper", 950, false, nullptr, "kind_jumper", "bonus_force"},
                  {"miniboss", 1500, false, nullptr, "kind_boss", "bonus_scythe"},
                  {"pickup", -1700, true, nullptr, nullptr, "bonus_reach_zone"}};
  int base = 0;
  for (const auto& f : standing) {
    GameObject* root = e.CreateObject(f.figure);
    root->transform().localPosition = {f.x, 0, 0};
    if (f.mirrored) root->transform().localScale.x = -1;
    auto rig = FigureRig::Load(std::string("figures/") + f.figure);
    // The seven figures take the numbers 20 to 140, well below the 500 used for their markers.
    Animator* a = rig->Build(e, *root, base += 20);
    // Comparing against a std::string compares the text; two bare const char pointers would
    // compare addresses.
    a->Play(f.figure == std::string("fighter") ? "idle" : "walk_cycle", 0.2f);
    a->speed = 0;
    if (f.overlay) FindPath(*root, rig->PathOf(*rig->FindPart(f.overlay)))->SetActive(true);
    const Vec2 top = rig->anchors.count("overhead") ? rig->anchors.at("overhead") : Vec2{0, 300};
    // Markers are objects of their own placed at f.x, not children of the figure, so a mirrored
    // root does not flip them or their offsets.
    auto marker = [&](const char* picture, Vec2 at, Vec2 size, Color c = {1, 1, 1, 1}) {
      auto* m = e.CreateObject("marker")->AddComponent<Sprite>(picture, size);
      m->gameObject().transform().localPosition = {f.x + at.x, at.y, 0};
      m->order = 500;
      m->color = c;
    };
    if (f.kind) {
      marker("", {0, top.y + 20}, {170, 22}, {0.1f, 0.08f, 0.14f, 1});
      marker("", {-26, top.y + 20}, {110, 14}, {0.9f, 0.25f, 0.25f, 1});  // health bar, two of three left
      marker((std::string("sprites/icons/") + f.kind).c_str(), {-60, top.y + 80}, {80, 80});
    }
    // Moves to the right when a kind icon already stands on the left at -60, and is centred
    // otherwise.
    if (f.bonus) marker((std::string("sprites/icons/") + f.bonus).c_str(), {f.kind ? 40.0f : 0.0f, top.y + 90}, {100, 100});
  }
}

TEST_F(FigureSheetTest, EveryArenaTilesItsThreeLayersWithoutVisibleJoins) {
  for (const char* name : {"dojo", "rooftop"}) {
    auto text = Resources::LoadText(std::string("arenas/") + name);
    ASSERT_TRUE(text) << name;
    const auto arena = nlohmann::json::parse(*text);
    ASSERT_EQ(arena["layers"].size(), 3u) << name;
    std::vector<float> joins;
    // The callback fills joins when the scene is loaded, so the list is complete before the
    // columns are compared, and it starts empty for each arena.
    engine->RegisterScene(name, [&](Engine& e) { ArenaScene(e, arena, &joins); });
    engine->LoadScene(name);
    engine->StepFrames(2);
    const char* keep = std::getenv("BB_ART_SHEETS");
    const fs::path file = keep ? fs::path(keep) / (std::string("arena_") + name + ".png") : dir / (std::string(name) + ".png");
    backend->RequestScreenshot(file);
    engine->Step();
    SDL_Surface* shot = IMG_Load(file.string().c_str());
    ASSERT_NE(shot, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    auto at = [&](int x, int y) { return px + y * rgba->pitch + x * 4; };
    // Where no figure stands, the column left of a join and the one right of it agree.
    for (float j : joins) {
      const int x = static_cast<int>(j);
      // Leaves out joins off the screen or too near its edge to read 3 pixels to either side, and
      // those within 120 pixels of the middle, where the fighter stands. The middle join of each
      // layer lies at exactly 960 and so is passed over; the outer two are the ones compared.
      if (x < 4 || x >= rgba->w - 4 || std::abs(x - 960) < 120) continue;
      int differ = 0, rows = 0;
      for (int y = 0; y < rgba->h; y += 2, ++rows) {
        const Uint8* a = at(x - 3, y);
        const Uint8* b = at(x + 3, y);
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60) ++differ;
      }
      // Every second row is sampled, so a picture 1080 high gives 540 rows and fewer than 54 may
      // differ. That leaves room for figures, markers or detail that happen to cross a join.
      EXPECT_LT(differ, rows / 10) << name << ": the join at x " << x << " shows";
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);
  }
}

}  // namespace
}  // namespace bb::platform::sdl
