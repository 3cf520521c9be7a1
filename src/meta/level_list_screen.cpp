/*
 * Builds and runs the level list scene: the entries on the left, the chosen level with its scores,
 * difficulty, arena and replays on the right, and a tablet with the player's statistics over them.
 * Build wires each control to the LevelListScreen, whose Start restores the difficulty and soon
 * clicks an entry in code. A click goes from LevelEntry to SelectLevel, which fills the level
 * manager and redraws the details. Play completes the level manager, updates the front end's
 * memory and hands over a pick. Locks are lifted from the stored experience, after that first
 * selection.
 */
#include "meta/level_list_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "meta/experience_levels.h"
#include "meta/menu_music.h"
#include "meta/menu_widgets.h"
#include "meta/replay.h"
#include "platform/camera.h"
#include "progress/experience_store.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/screen.h"
#include "platform/ui/ui_input.h"
#include "platform/xml_record.h"
#include "play/level_manager.h"
#include "play/local_score_table.h"
#include "audio/menu_audio.h"
#include "play/scene_button.h"
#include "level/scene_names.h"
#include "play/score_rules.h"
#include "meta/front_end.h"
#include "platform/localization.h"
#include "platform/localized_text.h"

namespace bb {
namespace {

using platform::Button;
using platform::Engine;
using platform::GameObject;
using platform::Image;
using platform::Label;
using menu::Put;

// Serves both as the text key and as the name of the entry's object, which LevelEntry reads back
// to find its text. Renaming the object would therefore change what the entry shows.
std::string LevelKey(const BuiltinLevel& level) { return "level_" + level.leaderboardName; }
std::string DescriptionKey(const BuiltinLevel& level) { return "desc_" + level.leaderboardName; }

// Whole tempos lose their decimals: 128.0 gives "128", while 127.5 rounds to 128, differs from it,
// and is written by FormatXmlFloat instead.
std::string FormatTempo(float bpm) {
  const float rounded = std::round(bpm);
  return rounded == bpm ? std::to_string(static_cast<int>(rounded)) : platform::FormatXmlFloat(bpm);
}

}  // namespace

// ---- LevelEntry

void LevelEntry::Start() {
  click_.Bind(gameObject(), [this] { OnClick(); });
  ChangedLanguage(platform::Localization::CurrentLanguage());
}

// Also called once from Start, so the first texts and those after a language switch come from the
// same place.
void LevelEntry::ChangedLanguage(const std::string&) {
  if (button) button->text = platform::Localization::Get(gameObject().name());
  if (requiredLabel) requiredLabel->text = platform::Localization::Get("level_rank") + " " + std::to_string(level.requiredLevel);
  if (lockLabel) lockLabel->text = platform::Localization::Get("level_locked");
}

// Runs for a real click and for the one StartSelection makes in code. The marker is lit only after
// SelectLevel has returned true, because SelectLevel clears the markers of all entries, this one
// included; lighting it earlier would lose it.
void LevelEntry::OnClick() {
  if (!screen) return;
  MenuAudio::Click();
  if (screen->SelectLevel(level, platform::Localization::Get(gameObject().name()))) Highlight();
}

// Only ever lifts the lock. A player level below the requirement changes nothing, so an entry once
// opened stays open for the life of this scene.
void LevelEntry::Unlock(int playerLevel) {
  if (playerLevel < level.requiredLevel) return;
  if (lockOverlay) lockOverlay->SetActive(false);
  if (button) button->usable = true;
}

void LevelEntry::Deselect() {
  if (marker) marker->SetActive(false);
}

void LevelEntry::Highlight() {
  if (marker) marker->SetActive(true);
}

// ---- DifficultySelector

void DifficultySelector::Start() {
  // Relax until someone chooses (the list sets the level manager's difficulty as it starts).
  if (!chosen_ && label) label->text = platform::Localization::Get(kDescriptionKeys[0]);
  // Does nothing if SetDifficulty has already run and attached the handlers; the attached_ flag
  // keeps each toggle from getting a second one.
  Attach();
}

// The handlers ignore the new value, so switching a toggle off chooses its difficulty just as
// switching it on does. That keeps one toggle lit: clicking the lit one turns it off, and
// SetDifficulty turns it on again.
void DifficultySelector::Attach() {
  if (attached_) return;
  for (int i = 0; i < 4; ++i) {
    if (!toggles[i]) continue;
    handlers_[i] = toggles[i]->onValueChanged.Add([this, i](bool) {
      MenuAudio::Click();
      SetDifficulty(static_cast<Difficulty>(i));
    });
  }
  attached_ = true;
}

void DifficultySelector::Detach() {
  if (!attached_) return;
  for (int i = 0; i < 4; ++i)
    if (toggles[i]) toggles[i]->onValueChanged.Remove(handlers_[i]);
  attached_ = false;
}

// May run before Start, as the screen's own Start calls it; chosen_ then stops Start from putting
// the Relax description back. The handlers are off while the toggles are set, so the changes made
// here cannot call back into this method. When a toggle was the caller, this removes and adds
// handlers during that toggle's own event.
void DifficultySelector::SetDifficulty(Difficulty d) {
  chosen_ = true;
  Detach();
  difficulty = d;
  const int index = static_cast<int>(d);
  // An index outside 0 to 3 is still stored in difficulty, but toggles and description keep what
  // they showed.
  if (index >= 0 && index < 4) {
    for (int i = 0; i < 4; ++i)
      if (toggles[i]) toggles[i]->SetOnSilently(i == index);
    if (label) label->text = platform::Localization::Get(kDescriptionKeys[index]);
  }
  Attach();
}

void DifficultySelector::ChangedLanguage(const std::string&) {
  const int index = static_cast<int>(difficulty);
  if (label && index >= 0 && index < 4) label->text = platform::Localization::Get(kDescriptionKeys[index]);
}

// Lays out the caption, the four toggles and the description below (x, y). The toggles are 224
// wide in steps of 236, so a gap of 12 lies between them and the last one ends at x + 932, inside
// the description's 940. The toggle order must follow the Difficulty values, since a toggle's
// index is cast to one.
DifficultySelector* DifficultySelector::Build(Engine& engine, GameObject* parent, float x, float y) {
  auto* caption = Put<Label>(engine, "difficulty_caption", parent, {x, y, 400, 50}, "", 34);
  caption->style.wrap = true;
  platform::LocalizedText::Bind(caption->gameObject(), "difficulty_caption");
  GameObject* selectorObject = engine.CreateObject("difficulty", parent);
  auto* selector = selectorObject->AddComponent<DifficultySelector>();
  static constexpr const char* kNames[4] = {"difficulty_relax", "difficulty_normal", "difficulty_hard",
                                            "difficulty_terror"};
  for (int i = 0; i < 4; ++i) {
    auto* toggle =
        Put<platform::Toggle>(engine, kNames[i], selectorObject, {x + static_cast<float>(i) * 236.0f, y + 56, 224, 64});
    menu::MenuColors(*toggle);
    platform::LocalizedText::Bind(toggle->gameObject(), kNames[i]);
    selector->toggles[i] = toggle;
  }
  selector->label = Put<Label>(engine, "difficulty_description", parent, {x, y + 130, 940, 90}, "", 28);
  selector->label->style.wrap = true;
  selector->label->color = {0.85f, 0.83f, 0.95f, 1};
  return selector;
}

// ---- LevelListScreen

void LevelListScreen::Start() {
  if (MenuAudio::Instance) MenuAudio::Instance->ResumeMusic();
  ReplayLibrary::LoadReplays();
  if (LevelManager* manager = LevelManager::Instance) {
    // Watching a replay set its difficulty; the list comes back on the player's own.
    if (manager->replayMode) manager->difficulty = FrontEnd::memory().difficulty;
    // Cleared only after the check above has read it. Left set, it would make OnPlayButton treat
    // the next level as a replay to watch.
    manager->replayMode = false;
    manager->replay.reset();
    if (!manager->customMenuEntered) manager->useDefaultTrack = true;
    // Goes through SetDifficulty so that the toggles, the description and the stored value agree
    // from the start.
    if (difficultySelector) difficultySelector->SetDifficulty(manager->difficulty);
  }
  StartRoutine(StartSelection());
  // A player who switched the gamepad on plays with it here: the pointer hides; with no pad
  // connected any more the switch goes back off.
  if (platform::Prefs::GetString("Gamepad") == "true") {
    // Only the first pad decides: an empty list or a first pad without a name counts as none
    // connected, even if another pad follows it.
    const auto& pads = gameObject().engine().input().gamepads();
    if (pads.empty() || pads.front().name.empty()) {
      platform::Prefs::SetString("Gamepad", "false");
    } else {
      for (const auto& pad : pads) platform::Log::Info("Gamepad: " + pad.name);
      platform::Screen::SetCursorVisible(false);
    }
  }
}

// After a run started from the list, clicks the entry whose leaderboard name matches the level
// manager's; if none matches, nothing is clicked. Otherwise the first entry is clicked. These
// calls skip the button, so they work although Build leaves the buttons unusable until
// RefreshPlayerLevel, at the end, opens those the player has reached.
platform::Routine LevelListScreen::StartSelection() {
  co_await platform::WaitSeconds(0.05f);
  const LevelManager* manager = LevelManager::Instance;
  if (manager && manager->fromLevelList) {
    for (LevelEntry* entry : entries)
      if (entry->level.leaderboardName == manager->leaderboardName) entry->OnClick();
  } else if (!entries.empty()) {
    entries.front()->OnClick();
  }
  RefreshPlayerLevel();
}

// For one second after a selection SelectLevel returns false, and a click on another entry then
// leaves the chosen level and its marker as they were.
platform::Routine LevelListScreen::LockSelection() {
  selectionLocked = true;
  co_await platform::WaitSeconds(1.0f);
  selectionLocked = false;
}

// Makes `level` the chosen one and returns true, or returns false and changes nothing while the
// selection is locked. A level that is still locked for the player is accepted here and its
// details are shown; OnPlayButton is what refuses it. The arena choice is not reset, so one made
// for another level carries over.
bool LevelListScreen::SelectLevel(const BuiltinLevel& level, const std::string& levelName) {
  if (selectionLocked) return false;
  StartRoutine(LockSelection());
  chosen = level;
  chosenIndex = -1;
  // Entries are matched by their chunk set file, so two levels sharing one would both resolve to
  // the first. The index stays -1 when nothing matches, and Play then does nothing.
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i]->level.chunkSetFile == level.chunkSetFile) {
      chosenIndex = static_cast<int>(i);
      break;
    }
  // Both enemy sets are stored, with the normal one as the current path; OnPlayButton replaces
  // that path once the difficulty is known.
  if (LevelManager* manager = LevelManager::Instance) {
    manager->levelName = levelName;
    manager->arenaName = level.arenaName;
    manager->expReward = level.expReward;
    manager->enemySetPath = level.enemySetFile;
    manager->enemySetPathHard = level.enemySetFileHard;
    // The level after this one in the list; the last one keeps the key it had.
    if (chosenIndex >= 0 && chosenIndex + 1 < static_cast<int>(entries.size())) {
      manager->nextLevelKey = entries[static_cast<size_t>(chosenIndex) + 1]->level.leaderboardName;
    }
  }
  // Both read `chosen`, so they must come after it has been assigned above.
  ShowChosen();
  ShowBoard();
  // Another level's replays are not this one's.
  if (replayList) replayList->gameObject().SetActive(false);
  // Clears every marker, the new entry's too. LevelEntry::OnClick lights the right one once this
  // method has returned true.
  for (LevelEntry* entry : entries) entry->Deselect();
  platform::Log::Info("Level chosen: " + level.leaderboardName);
  return true;
}

void LevelListScreen::ShowChosen() {
  // An empty leaderboard name means that nothing has been chosen yet, as when the language changes
  // before the first selection.
  if (chosen.leaderboardName.empty()) return;
  if (levelNameLabel) levelNameLabel->text = platform::Localization::Get(LevelKey(chosen));
  if (descriptionLabel) descriptionLabel->text = platform::Localization::Get(DescriptionKey(chosen));
  if (tempoLabel) {
    tempoLabel->text = platform::Localization::Get("tournament_tempo_label") + " " + FormatTempo(chosen.bpm) + " " +
                       platform::Localization::Get("bpm_label");
  }
  ShowArena();
}

// Lists up to five scores in the order the table holds them, one to a line: rank, score, name. A
// table that cannot be loaded and one without entries both show the "board_empty" text.
void LevelListScreen::ShowBoard() {
  if (!boardLabel) return;
  std::string text = platform::Localization::Get("board_title");
  const auto scores = LocalScoreTable::Load(chosen.leaderboardName);
  if (!scores || scores->empty()) {
    text += "\n" + platform::Localization::Get("board_empty");
  } else {
    for (size_t i = 0; i < std::min<size_t>(scores->size(), 5); ++i) {
      const LocalScoreEntry& e = (*scores)[i];
      text += "\n" + std::to_string(i + 1) + ".  " + std::to_string(e.score) + "   " + e.name;
    }
  }
  boardLabel->text = text;
}

// arenaIndex is -1 for the level's own arena, 0 or 1 for an entry of kArenas, and 2 for a random
// one. The random arena is not drawn here but when Play is pressed, so the label cannot name it.
void LevelListScreen::ShowArena() {
  if (!arenaLabel) return;
  std::string name;
  if (arenaIndex < 0) {
    name = platform::Localization::Get("arena_" + chosen.arenaName);
  } else if (arenaIndex < 2) {
    name = platform::Localization::Get(std::string("arena_") + kArenas[arenaIndex]);
  } else {
    name = platform::Localization::Get("arena_random");
  }
  arenaLabel->text = platform::Localization::Get("arena_caption") + ": " + name;
}

void LevelListScreen::OnArenaButton() {
  MenuAudio::Click();
  // Steps through -1, 0, 1, 2 and back to -1.
  arenaIndex = arenaIndex >= 2 ? -1 : arenaIndex + 1;
  ShowArena();
}

// Shows the player's level and progress, then opens the entries that level allows. Called after
// the first selection and on a language change.
void LevelListScreen::RefreshPlayerLevel() {
  const LevelProgress progress = ExperienceLevels::GetCurrentLevel();
  if (playerLevelLabel) playerLevelLabel->text = platform::Localization::Get("level_rank") + " " + std::to_string(progress.level);
  if (progressLabel) progressLabel->text = std::to_string(progress.current) + "/" + std::to_string(progress.next);
  if (experienceBar) {
    // With 50 of 200 points the bar is a quarter full. A `next` of zero or less would mean
    // dividing by it, so the bar is shown full instead.
    experienceBar->fillAmount =
        progress.next > 0 ? std::clamp(static_cast<float>(progress.current) / static_cast<float>(progress.next), 0.0f, 1.0f)
                          : 1.0f;
  }
  std::string open, locked;
  for (LevelEntry* entry : entries) {
    // Unlock has to come before locked() is read, or an entry opened just now would be logged as
    // locked.
    entry->Unlock(progress.level);
    std::string& list = entry->locked() ? locked : open;
    list += " " + entry->level.leaderboardName;
    if (entry->locked()) list += " (level " + std::to_string(entry->level.requiredLevel) + ")";
  }
  platform::Log::Info("Level list at player level " + std::to_string(progress.level) + ": open" + open +
                      "; locked" + (locked.empty() ? " none" : locked));
}

// Turns the screen's choices into level manager fields and a pick, then ends the menus through
// FrontEnd::Choose. Called by the Play button and by the replay panel's startLevel; replayMode
// together with a replay on the level manager tells a viewing from an ordinary run.
void LevelListScreen::OnPlayButton() {
  MenuAudio::Click();
  // A negative index must be caught first, since the index is then used on entries. It also covers
  // an empty level list.
  if (chosenIndex < 0 || entries[static_cast<size_t>(chosenIndex)]->locked()) return;
  LevelManager* manager = LevelManager::Instance;
  // A replay is watched on the difficulty it was played on.
  const bool watching = manager && manager->replayMode && manager->replay;
  const Difficulty difficulty = watching ? manager->difficulty
                                : difficultySelector ? difficultySelector->difficulty
                                                     : Difficulty::Normal;
  // Hard and Terror share the hard enemy set; the other difficulties use the normal one.
  const bool hard = difficulty == Difficulty::Hard || difficulty == Difficulty::Terror;
  std::string arena;
  if (arenaIndex >= 0 && arenaIndex < 2) arena = kArenas[arenaIndex];
  // Drawn once and kept in `arena`, so the level manager and the pick name the same arena. An
  // empty string leaves the choice to the level.
  if (arenaIndex == 2) arena = kArenas[platform::Random::Shared().Range(0, 2)];
  if (manager) {
    manager->customMode = false;
    manager->tournamentMode = false;
    manager->enemySetPath = hard ? chosen.enemySetFileHard : chosen.enemySetFile;
    if (!manager->replayMode) manager->difficulty = difficulty;
    manager->fromLevelList = true;
    manager->leaderboardName = chosen.leaderboardName;
    manager->chunkSetPath = chosen.chunkSetFile;
    manager->description = descriptionLabel ? descriptionLabel->text : std::string();
    // Without an arena choice the level manager keeps the level's own arena, which SelectLevel put
    // there.
    if (!arena.empty()) manager->arenaName = arena;
  }
  // Written here directly because FrontEnd::Choose copies only the KeptAcrossRuns part.
  // StartSelection finds the played level again through these two fields, once EnsurePersistent
  // has passed them to a new level manager.
  FrontEnd::Memory& memory = FrontEnd::memory();
  memory.leaderboardName = chosen.leaderboardName;
  memory.fromLevelList = true;
  // The pick counts levels from 1, so the first entry, index 0, becomes level 1; 0 is kept for the
  // player's own song.
  FrontEndPick pick{chosenIndex + 1, {}, difficulty, arena, nullptr, nullptr, {}, nullptr};
  if (watching) {
    pick.replay = manager->replay;
    platform::Log::Info("Watching the replay " + manager->replay->name.value_or("") + " of " + chosen.leaderboardName +
                        " on " + DifficultyName(difficulty));
  } else {
    // Back in memory only for a run of the player's own choice.
    memory.difficulty = difficulty;
    platform::Log::Info("Playing " + chosen.leaderboardName + " on " + DifficultyName(difficulty));
  }
  FrontEnd::Choose(gameObject().engine(), pick);
}

// Opens the panel for the chosen level, or closes it when it is already up, which is why the
// panel's own close button uses this method too.
void LevelListScreen::OnReplaysButton() {
  MenuAudio::Click();
  if (!replayList || chosenIndex < 0) return;
  if (replayList->gameObject().activeSelf()) {
    replayList->gameObject().SetActive(false);
    return;
  }
  replayList->OnReplayButton(chosen.leaderboardName);
  platform::Log::Info("Replays of " + chosen.leaderboardName + ": " + std::to_string(replayList->replays.size()));
}

// Rewrites the texts put together in code from several parts. Captions with a single fixed key are
// bound through LocalizedText in Build and are not handled here.
void LevelListScreen::ChangedLanguage(const std::string&) {
  ShowChosen();
  ShowBoard();
  RefreshPlayerLevel();
  ShowProfile();
}

void LevelListScreen::OnTabletButton() {
  MenuAudio::Click();
  if (!tablet) return;
  tablet->SetActive(true);
  // Opens on the profile page, index 1, whatever page was last shown; the focus goes to the
  // matching tab.
  ShowTabletPage(1);
  if (auto* ui = platform::UiInput::Current()) ui->SetSelected(tabs[1]);
}

void LevelListScreen::OnTabletBackButton() {
  MenuAudio::Click();
  if (tablet) tablet->SetActive(false);
  // The focus returns to Play, because the tab or button that held it is hidden along with the
  // tablet.
  if (auto* ui = platform::UiInput::Current()) ui->SetSelected(playButton);
}

void LevelListScreen::ShowTabletPage(int page) {
  for (int i = 0; i < 3; ++i) {
    if (pages[i]) pages[i]->SetActive(i == page);
    // The active tab in the menus' gold, the others plain white.
    if (tabs[i]) tabs[i]->color = i == page ? platform::Color{0.95f, 0.75f, 0.25f, 1} : platform::Color{1, 1, 1, 1};
  }
  // The statistics are read again each time the profile page is shown, so they are current without
  // further updates.
  if (page == 1) ShowProfile();
}

// Formats as hours, minutes and seconds, dropping fractions: 3725.9 becomes 3725 and then
// "1:02:05". Zero, negative and NaN input fail the test and give "0:00:00". Hours are not wrapped
// into days.
std::string LevelListScreen::PlayTimeText(float seconds) {
  const long long total = seconds > 0 ? static_cast<long long>(seconds) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
  return text;
}

void LevelListScreen::ShowProfile() {
  if (!profileLabel) return;
  using platform::Localization;
  const int exp = platform::Prefs::GetInt(ExperienceStore::kKey, 0);
  const LevelProgress progress = ExperienceLevels::CalcLevel(exp);
  const ExperienceStore* store = ExperienceStore::Instance;
  // Takes the running store's figures when there is one and the saved ones otherwise, so the
  // profile also works without an ExperienceStore object.
  auto stat = [store](StatKind kind) {
    return std::to_string(store ? store->Stat(kind) : ExperienceStore::StoredStat(kind));
  };
  auto line = [](const char* key, const std::string& value) { return Localization::Get(key) + ": " + value + "\n"; };
  // Drops one trailing line break, the one that `line` puts after the last entry.
  auto lines = [](std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  // The next level is shown as total experience. With 350 points in all, 50 of them into the
  // current level and 200 needed for it, the level began at 300 and the next begins at 350 - 50 +
  // 200 = 500. The extra line break leaves a blank line before the run statistics.
  profileLabel->text = lines(line("profile_player_level", std::to_string(progress.level)) +
                       line("profile_experience", std::to_string(exp)) +
                       line("profile_next_level", std::to_string(exp - progress.current + progress.next)) + "\n" +
                       line("stats_runs_won", stat(StatKind::GameWins)) + line("stats_runs_lost", stat(StatKind::GameLoss)) +
                       line("stats_play_time", PlayTimeText(store ? store->PlayTime() : ExperienceStore::StoredPlayTime())));
  if (!profileStatsLabel) return;
  profileStatsLabel->text = lines(line("stats_kills", stat(StatKind::MobsAll)) +
                            line("stats_kills_basic", stat(StatKind::MobBasic)) +
                            line("stats_kills_heavy", stat(StatKind::MobHeavy)) +
                            line("stats_kills_jumper", stat(StatKind::MobJumper)) +
                            line("stats_kills_boss", stat(StatKind::MobBoss)) +
                            line("stats_kills_sword", stat(StatKind::KilledSword)) +
                            line("stats_kills_disc", stat(StatKind::KilledDisc)) +
                            line("stats_kills_scythe", stat(StatKind::KilledScythe)) +
                            line("stats_best_combo", stat(StatKind::BeatCombo)) +
                            line("stats_beats_on_time", stat(StatKind::BeatComboGlobal)) +
                            line("stats_best_score", stat(StatKind::ScoreHitted)));
}

// ---- the scene

namespace {

Label* Text(Engine& engine, const std::string& name, GameObject* parent, platform::Rect r, int size) {
  auto* label = Put<Label>(engine, name, parent, r, "", size);
  label->style.wrap = true;
  return label;
}

// Creates the whole scene. Entries, labels and panels are stored on the screen component as they
// are made, and its methods check most of them for null before use.
void Build(Engine& engine) {
  // Comes first so that a level manager exists for the screen's Start to read the difficulty and
  // the last played level from.
  FrontEnd::EnsurePersistent(engine);
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->backgroundColor = {0.1f, 0.08f, 0.19f, 1};
  GameObject* root = engine.CreateObject("LevelList");
  auto* screen = root->AddComponent<LevelListScreen>();

  auto* title = Text(engine, "title", root, {120, 50, 900, 90}, 64);
  platform::LocalizedText::Bind(title->gameObject(), "list_title");
  // The player's level and experience, top right.
  screen->playerLevelLabel = Text(engine, "player_level", root, {1300, 50, 500, 60}, 44);
  screen->playerLevelLabel->style.hAlign = platform::HAlign::Right;
  auto* barBack = Put<Image>(engine, "experience_back", root, {1300, 118, 500, 18});
  barBack->color = {0.22f, 0.2f, 0.3f, 1};
  // Covers the same rectangle as the back image, which shows through where fillAmount leaves the
  // bar unfilled.
  screen->experienceBar = Put<Image>(engine, "experience_bar", root, {1300, 118, 500, 18});
  screen->experienceBar->color = {0.95f, 0.75f, 0.25f, 1};
  screen->experienceBar->fillMethod = platform::FillMethod::Horizontal;
  screen->progressLabel = Text(engine, "experience_progress", root, {1300, 140, 500, 44}, 30);
  screen->progressLabel->style.hAlign = platform::HAlign::Right;

  // The entries, down the left.
  const auto list = BuiltinLevelList::Load();
  // A list that fails to load becomes an empty one: the scene still opens, no entry is selected
  // and Play has no effect.
  const std::vector<BuiltinLevel> levels = list ? list->levels : std::vector<BuiltinLevel>{};
  Button* first = nullptr;
  for (size_t i = 0; i < levels.size(); ++i) {
    const BuiltinLevel& level = levels[i];
    // Rows are 128 apart and 104 high. The fifth ends at 816, while a sixth would run from 840 to
    // 944 and overlap the Back button at 900.
    const float y = 200 + static_cast<float>(i) * 128;
    auto* button = Put<Button>(engine, LevelKey(level), root, {120, y, 640, 104});
    menu::MenuColors(*button);
    button->textStyle.hAlign = platform::HAlign::Left;
    button->textStyle.fontSize = 40;
    // Starts out unusable, with the lock cover on; LevelEntry::Unlock reverses both together.
    button->usable = false;
    if (!first) first = button;
    GameObject& object = button->gameObject();
    auto* entry = object.AddComponent<LevelEntry>();
    entry->level = level;
    entry->screen = screen;
    entry->button = button;
    auto* marker = Put<Image>(engine, "marker", &object, {-28, 0, 14, 104});
    marker->color = {0.95f, 0.75f, 0.25f, 1};
    entry->marker = &marker->gameObject();
    marker->gameObject().SetActive(false);
    entry->requiredLabel = Text(engine, "required", &object, {380, 10, 240, 44}, 28);
    entry->requiredLabel->style.hAlign = platform::HAlign::Right;
    entry->requiredLabel->color = {0.8f, 0.78f, 0.9f, 1};
    auto* lock = Put<Image>(engine, "lock", &object, {0, 0, 640, 104});
    lock->color = {0.05f, 0.04f, 0.1f, 0.62f};
    // The cover lets the pointer through. What stops clicks on a locked entry is the button's
    // `usable` flag, not this image.
    lock->catchesPointer = false;
    entry->lockOverlay = &lock->gameObject();
    // A child of the cover, so hiding the cover hides this text with it.
    entry->lockLabel = Text(engine, "lock_text", &lock->gameObject(), {380, 56, 240, 40}, 28);
    entry->lockLabel->style.hAlign = platform::HAlign::Right;
    entry->lockLabel->color = {1, 0.55f, 0.5f, 1};
    screen->entries.push_back(entry);
  }

  // The chosen level, on the right.
  screen->levelNameLabel = Text(engine, "level_name", root, {860, 200, 940, 80}, 56);
  screen->tempoLabel = Text(engine, "tempo", root, {860, 282, 940, 50}, 34);
  screen->tempoLabel->color = {0.8f, 0.78f, 0.95f, 1};
  screen->descriptionLabel = Text(engine, "description", root, {860, 340, 940, 130}, 32);

  DifficultySelector* selector = DifficultySelector::Build(engine, root, 860, 486);
  screen->difficultySelector = selector;

  auto* arena = Put<Button>(engine, "arena", root, {860, 716, 460, 64});
  menu::MenuColors(*arena);
  screen->arenaLabel = Text(engine, "arena_label", &arena->gameObject(), {0, 0, 460, 64}, 30);
  screen->arenaLabel->style.hAlign = platform::HAlign::Center;
  screen->arenaLabel->style.vAlign = platform::VAlign::Middle;
  arena->onClick.Add([screen] { screen->OnArenaButton(); });

  screen->boardLabel = Text(engine, "board", root, {1360, 716, 440, 250}, 28);

  auto* back = Put<Button>(engine, "back", root, {120, 900, 300, 90});
  menu::MenuColors(*back);
  platform::LocalizedText::Bind(back->gameObject(), "list_back");
  // Back changes the scene inside the running engine; unlike Play it makes no pick and does not
  // end the loop.
  back->gameObject().AddComponent<SceneButton>()->sceneName = scenes::kLevelSelection;
  auto* play = Put<Button>(engine, "play", root, {860, 880, 460, 110});
  menu::MenuColors(*play);
  play->textStyle.fontSize = 48;
  platform::LocalizedText::Bind(play->gameObject(), "list_play");
  play->onClick.Add([screen] { screen->OnPlayButton(); });
  screen->playButton = play;

  // The chosen level's replays, over its details; Play there watches the picked one.
  auto* replays = Put<Button>(engine, "replays", root, {440, 900, 320, 90});
  menu::MenuColors(*replays);
  platform::LocalizedText::Bind(replays->gameObject(), "list_replays");
  replays->onClick.Add([screen] { screen->OnReplaysButton(); });
  const platform::Rect panelArea{860, 200, 940, 660};
  ReplayList* replayList = screen->replayList = ReplayList::Build(engine, root, panelArea);
  // The panel's own play action takes the same path as the Play button, with the same checks for a
  // chosen and unlocked level.
  replayList->startLevel = [screen] { screen->OnPlayButton(); };
  if (GameObject* panelTitle = replayList->gameObject().FindChild("ReplayTitle"))
    platform::LocalizedText::Bind(*panelTitle, "list_replays");
  if (replayList->playButton) platform::LocalizedText::Bind(replayList->playButton->gameObject(), "list_play");
  // The panel's offset is added by hand: with this area the button lands at (890, 780), near the
  // lower left corner.
  auto* closeReplays = Put<Button>(engine, "replays_close", &replayList->gameObject(),
                                   {panelArea.x + 30, panelArea.y + panelArea.h - 80, 200, 60});
  closeReplays->order = 151;
  closeReplays->textColor = {0.08f, 0.07f, 0.14f, 1};  // as the panel's Play: dark on the white button
  platform::LocalizedText::Bind(closeReplays->gameObject(), "tablet_back");
  closeReplays->onClick.Add([screen] { screen->OnReplaysButton(); });

  // The tablet: a button under the experience bar opens it over the list.
  auto* tabletButton = Put<Button>(engine, "tablet_button", root, {1500, 196, 300, 64});
  menu::MenuColors(*tabletButton);
  platform::LocalizedText::Bind(tabletButton->gameObject(), "tablet_profile");
  tabletButton->onClick.Add([screen] { screen->OnTabletButton(); });
  auto* tablet = Put<Image>(engine, "tablet", root, {360, 160, 1200, 760});
  tablet->color = {0.07f, 0.06f, 0.13f, 0.97f};
  tablet->catchesPointer = true;  // the list below takes no clicks while it is up
  screen->tablet = &tablet->gameObject();
  static constexpr const char* kTabKeys[3] = {"tablet_messages", "tablet_profile", "tablet_gallery"};
  static constexpr const char* kPageKeys[3] = {"tablet_no_messages", "", "tablet_gallery_empty"};
  for (int i = 0; i < 3; ++i) {
    auto* tab = Put<Button>(engine, kTabKeys[i], &tablet->gameObject(), {40.0f + i * 290.0f, 40, 270, 72});
    menu::MenuColors(*tab);
    platform::LocalizedText::Bind(tab->gameObject(), kTabKeys[i]);
    // Captures `i` by value; a reference to the loop variable would dangle by the time a tab is
    // clicked.
    tab->onClick.Add([screen, i] {
      MenuAudio::Click();
      if (i == 0) screen->OnTabletMessages();
      if (i == 1) screen->OnTabletProfile();
      if (i == 2) screen->OnTabletGallery();
    });
    screen->tabs[i] = tab;
    auto* page = Text(engine, std::string("page_") + kTabKeys[i], &tablet->gameObject(), {60, 160, 1080, 420}, 38);
    // The profile page has an empty key and is left unbound, since ShowProfile writes its text.
    if (*kPageKeys[i]) platform::LocalizedText::Bind(page->gameObject(), kPageKeys[i]);
    if (i == 1) {
      // The experience and runs on the left, what was defeated and struck on the right.
      page->rect.w = 500;
      screen->profileLabel = page;
      // Made a child of the profile page so that it is shown and hidden with it. It starts at 520,
      // just past the page's narrowed width of 500.
      screen->profileStatsLabel = Text(engine, "page_stats", &page->gameObject(), {520, 0, 560, 460}, 32);
    }
    screen->pages[i] = &page->gameObject();
  }
  auto* close = Put<Button>(engine, "tablet_back", &tablet->gameObject(), {860, 640, 300, 80});
  menu::MenuColors(*close);
  platform::LocalizedText::Bind(close->gameObject(), "tablet_back");
  close->onClick.Add([screen] { screen->OnTabletBackButton(); });
  // Hidden once all its children are in place; OnTabletButton shows it again.
  tablet->gameObject().SetActive(false);
  MenuMusic::AddView(engine, 1008, true);  // last, so its song list lies over the rest

  if (auto* ui = platform::UiInput::Current()) {
    ui->firstSelected = play;
    ui->SetSelected(play);
  }
  (void)first;
}

}  // namespace

// Only registers the builder under the scene's name; Build creates the objects when the engine
// calls it for that scene.
void LevelListScreen::Register(Engine& engine) { engine.RegisterScene(scenes::kMetaGame, Build); }

}  // namespace bb
