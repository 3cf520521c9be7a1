/*
 * Fills the end-of-run screen from the finished run, animates the experience bar and saves the run
 * as a replay. Build creates the objects and leaves pointers to them in the screen, and the other
 * methods write through those pointers. ShowResults gets some figures as arguments and reads the
 * rest from the LevelManager and GameController instances, so these must still hold the run's
 * values when it is called. AnimateExperience only sets up a fill, which Update then advances
 * frame by frame. Saving goes from OnSaveReplayButton through the end of the field's edit to
 * SaveReplay, and pendingReplace_ carries the overwrite warning from one attempt to the next.
 */
#include "meta/results_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "meta/experience_levels.h"
#include "meta/replay.h"
#include "meta/replay_run.h"
#include "platform/log.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_input.h"
#include "play/game_controller.h"
#include "play/level_manager.h"
#include "play/score_rules.h"
#include "level/play_text.h"
#include "platform/localization.h"

namespace bb {
namespace {

using platform::GameObject;
using platform::Label;
using platform::Log;

// Null is accepted here and in Put, so a screen with only some of its parts attached still works.
void Show(GameObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

void Put(Label* label, const std::string& text) {
  if (label) label->text = text;
}

// %g drops trailing zeros: 1.5 becomes "1.5" and 2.0 becomes "2". Its six significant digits fit
// easily in the buffer.
std::string FactorText(float factor) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(factor));
  return text;
}

}  // namespace

std::tm ResultsScreen::LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's struct, so the result does not depend on a shared static buffer
  // as with std::localtime.
  localtime_r(&now, &local);
  return local;
}

// The same rules as the scores the run stores (score_rules.h).
float ResultsScreen::DifficultyFactor(Difficulty difficulty) { return DifficultyScoreFactor(difficulty); }

// The bb:: is needed: without it the name would find this member first and the call would recurse
// without end.
float ResultsScreen::DurationFactor(float seconds) { return bb::DurationFactor(seconds); }

// The argument order differs between the two functions. int and float convert into each other, so
// a swapped score and duration would still compile.
int ResultsScreen::PerMinuteScore(int score, float seconds, Difficulty difficulty) {
  return CustomLeaderboardScore(seconds, difficulty, score);
}

int ResultsScreen::FinalScore(int score, Difficulty difficulty) { return LocalTableScore(difficulty, score); }

void ResultsScreen::Start() {
  if (saveNameField) {
    saveNameField->onEndEdit.Add(
        [this](const std::string&) {
          // An edit that ends while the dialog is hidden must not save anything.
          if (!saveDialog || !saveDialog->activeSelf()) return;
          // Escape ends the edit as well, so the key is checked to tell cancelling from
          // confirming. An end of the edit without Escape counts as a confirmation.
          if (gameObject().engine().input().GetKeyDown("Escape")) {
            CloseSaveDialog();
            return;
          }
          SaveReplay();
        },
        this);
  }
}

void ResultsScreen::ShowResults(int score, int kills, int misses, bool isVictory, int beatsPlayed, int damage,
                                int maxCombo) {
  // Either instance may be null. The screen then falls back to Normal difficulty, a normal run,
  // zero seconds and empty names.
  const LevelManager* level = LevelManager::Instance;
  const GameController* controller = GameController::Instance;
  const Difficulty difficulty = level ? level->difficulty : Difficulty::Normal;
  // True only with a level manager, which is why the custom branch below uses level without
  // checking it again.
  const bool custom = level && level->customMode;
  if (banner) banner->color = isVictory ? victoryColor : defeatColor;
  Put(bannerLabel, isVictory ? PlayText("results_victory", "Victory") : PlayText("results_defeat", "Defeat"));
  Put(scoreLabel, std::to_string(score));
  Put(killsLabel, std::to_string(kills));
  Put(missesLabel, std::to_string(misses));
  Put(beatsPlayedLabel, std::to_string(beatsPlayed));
  Put(damageLabel, std::to_string(damage));
  Put(maxComboLabel, std::to_string(maxCombo));
  Put(tempoLabel, controller ? FactorText(controller->bpm) : "");
  // A built-in level by its shown name; a player's song keeps its own.
  const std::string levelKey = level ? "level_" + level->levelName : std::string();
  // The level is tested first because the later branches dereference it. A name without a "level_"
  // text in the localization is shown as it is.
  Put(levelNameLabel, !level ? "" : platform::Localization::HasKey(levelKey) ? platform::Localization::Get(levelKey) : level->levelName);
  Put(difficultyLabel, DifficultyName(difficulty));
  Log::Info("Showing the leaderboard");
  const float seconds = controller ? controller->songTime : 0;
  if (custom) {
    // Hiding this object also turns off the save key, since Update asks whether it is active.
    Show(replaySaveObject, false);
    Show(normalGroup, false);
    Show(customGroup, true);
    Put(durationFactorLabel, FactorText(DurationFactor(seconds)));
    Put(boardNameLabel, level->leaderboardName);
  } else {
    Show(normalGroup, true);
    Show(customGroup, false);
    Show(replaySaveObject, true);
    // leaderboardName only decides whether the board is shown; the board itself is asked for by
    // levelName.
    if (level && !level->leaderboardName.empty() && localBoard) localBoard->ShowBoard(level->levelName);
    Put(boardNameLabel, level ? level->levelName : "");
  }
  Put(difficultyFactorLabel, FactorText(DifficultyFactor(difficulty)));
  // A custom run shows a rate, hence the "/min"; a normal run shows the score with the difficulty
  // applied.
  Put(finalScoreLabel, custom ? std::to_string(PerMinuteScore(score, seconds, difficulty)) + "/min"
                              : std::to_string(FinalScore(score, difficulty)));
  // Must come after the branches above, because the normal branch has just switched the object on.
  // A replay being watched is not offered for saving again.
  if (level && level->replayMode) Show(replaySaveObject, false);
  // Without presses there is nothing to average, and the timing label keeps the text it had.
  if (controller && controller->timing.presses() > 0) {
    ShowTiming(static_cast<float>(controller->timing.meanMs()), static_cast<float>(controller->timing.spreadMs()));
  }
  // The dialog is reset by hand rather than through CloseSaveDialog, which would also record the
  // current frame and make Typing() true for it.
  Show(saveDialog, false);
  Put(saveMessage, "");
  pendingReplace_.clear();
  // While an animation runs, Update owns the bar and its labels; writing the current level here
  // would make them jump.
  if (!animating) ShowProgress(ExperienceLevels::GetCurrentLevel());
}

void ResultsScreen::RefreshLocalScores() {
  const LevelManager* level = LevelManager::Instance;
  if (level && localBoard) localBoard->ShowBoard(level->levelName);
}

void ResultsScreen::ShowNotice(const std::string& notice) { Put(noticeLabel, notice); }

void ResultsScreen::ShowTiming(float meanOffsetMs, float spreadMs) {
  char mean[24], spread[24];
  // The plus flag keeps the sign visible: 7.6 becomes "+8" and -12.4 becomes "-12". The spread is
  // printed without a forced sign. snprintf cuts off whatever does not fit in the 24 bytes.
  std::snprintf(mean, sizeof mean, "%+.0f", static_cast<double>(meanOffsetMs));
  std::snprintf(spread, sizeof spread, "%.0f", static_cast<double>(spreadMs));
  Put(timingLabel, PlayText("results_timing", "Timing {0} ms, spread {1} ms", {mean, spread}));
}

// ---- experience --------------------------------------------------------------

void ResultsScreen::AnimateExperience(int start, int end) {
  if (rankUpAnimation) rankUpAnimation->Play("rankUpFlick", 0);
  elapsed = 0;
  startExp = static_cast<float>(start);
  endExp = static_cast<float>(end);
  animating = true;
  // Draws the starting state at once instead of leaving the old one until the next Update. A call
  // during a running animation starts over with the new totals.
  ShowExperience(startExp);
}

// The bar and both labels follow the shown total (the end state is the level
// of the final total).
void ResultsScreen::ShowExperience(float shownTotal) {
  // Rounding up turns 100.2 into 101. With a rising total the result does not pass the end value,
  // which is itself a whole number.
  ShowProgress(ExperienceLevels::CalcLevel(static_cast<int>(std::ceil(shownTotal))));
}

// Writes level, label and bar from one LevelProgress, so the three agree. With 30 of 120 the bar
// is filled to 0.25; a next of 0 gives an empty bar instead of a division by zero.
void ResultsScreen::ShowProgress(const LevelProgress& progress) {
  Put(levelLabel, levelRankText + " " + std::to_string(progress.level));
  Put(progressLabel, std::to_string(progress.current) + "/" + std::to_string(progress.next));
  if (experienceBar) {
    experienceBar->fillAmount =
        progress.next == 0 ? 0.0f : std::clamp(float(progress.current) / float(progress.next), 0.0f, 1.0f);
  }
}

void ResultsScreen::Update() {
  if (animating) {
    elapsed += platform::Time::deltaTime();
    if (elapsed < kExperienceSeconds) {
      // Linear between the two totals: from 100 to 400, half the duration (0.75 s) shows 250.
      ShowExperience(startExp + std::min(elapsed / kExperienceSeconds, 1.0f) * (endExp - startExp));
    } else {
      // The level label keeps the value of the last frame of the animation.
      animating = false;
      // Copied before ShowExperience, which rewrites the label through ShowProgress. Only the bar
      // and the progress label take the final total.
      const std::string level = levelLabel ? levelLabel->text : std::string();
      ShowExperience(endExp);
      Put(levelLabel, level);
    }
  }
  // With the dialog open the save key is a letter of the name being typed; reacting to it would
  // reset the field to the default name. activeInHierarchy also rules the key out while a parent
  // is hidden.
  const bool dialogOpen = saveDialog && saveDialog->activeSelf();
  if (!dialogOpen && replaySaveObject && replaySaveObject->activeInHierarchy() &&
      gameObject().engine().input().GetKeyDown(saveReplayKey)) {
    OnSaveReplayButton();
  }
}

// ---- replays -----------------------------------------------------------------

void ResultsScreen::OnSaveReplayButton() {
  Show(saveDialog, true);
  // A warning from an earlier opening must not count as consent for this one.
  pendingReplace_.clear();
  const std::tm now = localTime();
  Put(saveDialogCaption, PlayText("results_save_as", "Save the replay as"));
  if (!saveNameField) return;
  saveNameField->SetText(ReplayStore::FreeDefaultName(now));
  saveNameField->BeginEdit();
  // Editing is started again one frame later, together with selecting the field.
  StartRoutine(FocusNameField());
}

// The field takes the keys from the next frame on, after the key that opened the dialog.
platform::Routine ResultsScreen::FocusNameField() {
  co_await platform::NextFrame();
  // The dialog may have been closed during the frame that was waited for, so everything is checked
  // again before taking the keys.
  if (!saveNameField || !saveDialog || !saveDialog->activeSelf()) co_return;
  if (auto* ui = platform::UiInput::Current()) ui->SetSelected(saveNameField);
  saveNameField->BeginEdit();
}

// Tries to save under the typed name and closes the dialog only on success. If "x" exists, the
// first Enter gets NameTaken and remembers "x"; a second Enter with "x" passes replace as true.
// Changing the name to "y" in between makes replace false again, so "y" gets its own warning.
void ResultsScreen::SaveReplay() {
  const std::string name = saveNameField ? saveNameField->text() : std::string();
  // The attempt began with the end of an edit, so editing is started again to let the player
  // correct the name.
  auto askAgain = [this](const std::string& message) {
    Put(saveDialogCaption, message);
    if (saveNameField) saveNameField->BeginEdit();
  };
  // True for an empty name and for one made of spaces only.
  if (name.find_first_not_of(' ') == std::string::npos) {
    askAgain(PlayText("results_needs_name", "The replay needs a name"));
    return;
  }
  // The blank check above ensures that an empty pendingReplace_, meaning no warning was given,
  // cannot match the name.
  const bool replace = pendingReplace_ == name;
  std::string error;
  const ReplaySave saved = ReplayStore::Save(ReplayRun::OfCurrentRun(name), replace, &error);
  if (saved == ReplaySave::NameTaken) {
    pendingReplace_ = name;
    askAgain(PlayText("results_name_taken", "\"{0}\" exists: Enter replaces it, or change the name", {name}));
    return;
  }
  // pendingReplace_ is left alone here, so a confirmed replacement that failed can be tried again
  // without a second warning.
  if (saved == ReplaySave::Failed) {
    askAgain(PlayText("results_cannot_save", "Cannot save: {0}", {error}));
    return;
  }
  // Must run before the message is set, because closing the dialog empties saveMessage.
  CloseSaveDialog();
  // Takes away both the button and the key, so the same run is not offered again until ShowResults
  // shows the object.
  Show(replaySaveObject, false);
  Put(saveMessage, PlayText("results_saved_as", "Replay saved as {0}", {name}));
}

// Shared by cancelling and by a successful save.
void ResultsScreen::CloseSaveDialog() {
  pendingReplace_.clear();
  Show(saveDialog, false);
  Put(saveMessage, "");
  // Typing() compares this with the current frame.
  dialogClosedFrame_ = gameObject().engine().frameCount;
}

// Stays true for the rest of the frame in which the dialog closes, so that code asking Typing()
// does not also act on the Enter or Escape that closed it.
bool ResultsScreen::Typing() const {
  return (saveDialog && saveDialog->activeSelf()) || dialogClosedFrame_ == gameObject().engine().frameCount;
}

}  // namespace bb

// ---- layout ------------------------------------------------------------------

namespace bb {
namespace {

// One above the background panel's 180. The dialog uses 190 and 191 to lie over both.
constexpr int kOrder = 181;

Label* Text(platform::Engine& engine, GameObject* parent, const char* name, platform::Rect rect, int size,
            const std::string& text = {}, platform::HAlign align = platform::HAlign::Left) {
  auto* label = engine.CreateObject(name, parent)->AddComponent<Label>();
  label->rect = rect;
  label->style.fontSize = size;
  label->style.hAlign = align;
  label->text = text;
  label->order = kOrder;
  return label;
}

platform::Image* Panel(GameObject* object, platform::Rect rect, platform::Color color,
                       int order) {
  auto* image = object->AddComponent<platform::Image>();
  image->rect = rect;
  image->color = color;
  image->order = order;
  return image;
}

}  // namespace

// The script and the background go on `parent` itself and the rest is created below it, so
// switching `parent` off hides the whole screen.
ResultsScreen* ResultsScreen::Build(platform::Engine& engine, GameObject* parent, const std::string& footer) {
  using platform::HAlign;
  auto* screen = parent->AddComponent<ResultsScreen>();
  Panel(parent, {260, 120, 1400, 840}, {0.05f, 0.05f, 0.08f, 0.97f}, 180);
  GameObject* bannerObject = engine.CreateObject("Banner", parent);
  screen->banner = Panel(bannerObject, {260, 120, 1400, 90}, screen->victoryColor, 181);
  screen->bannerLabel = Text(engine, bannerObject, "BannerText", {260, 120, 1400, 90}, 56, "", HAlign::Center);
  // The banner image already uses 181, so its text goes one higher.
  screen->bannerLabel->order = 182;

  const float captionX = 320, valueX = 620, top = 236, step = 46;
  int row = 0;
  // Adds a caption and a value on the next row and returns the value's label. Row 0 is at y 236
  // and row 9 at 236 + 9 * 46 = 650. Both labels go under `under`, so hiding a group hides the
  // pair.
  auto line = [&](const char* caption, const char* key, GameObject* under) {
    const float y = top + step * static_cast<float>(row++);
    Text(engine, under, caption, {captionX, y, 300, 46}, 34, PlayText(key, caption));
    return Text(engine, under, "value", {valueX, y, 300, 46}, 34, "", HAlign::Right);
  };
  screen->scoreLabel = line("Score", "results_score", parent);
  screen->killsLabel = line("Kills", "results_kills", parent);
  screen->missesLabel = line("Misses", "results_misses", parent);
  screen->beatsPlayedLabel = line("Beats played", "results_beats_played", parent);
  screen->damageLabel = line("Damage taken", "results_damage", parent);
  screen->maxComboLabel = line("Max combo", "results_max_combo", parent);
  screen->tempoLabel = line("Tempo", "results_tempo", parent);
  screen->levelNameLabel = line("Level", "results_level", parent);
  screen->difficultyLabel = line("Difficulty", "results_difficulty", parent);
  screen->difficultyFactorLabel = line("Difficulty factor", "results_difficulty_factor", parent);
  const int groupRow = row;
  screen->normalGroup = engine.CreateObject("NormalRun", parent);
  screen->customGroup = engine.CreateObject("CustomRun", parent);
  screen->durationFactorLabel = line("Duration factor", "results_duration_factor", screen->customGroup);
  // One row is set aside for the duration factor whether or not its group is shown. That row is 10
  // (y 696), so the final score stays on row 11 (y 742) for both kinds of run.
  row = groupRow + 1;
  screen->finalScoreLabel = line("Final score", "results_final_score", parent);
  screen->finalScoreLabel->style.fontSize = 40;
  screen->timingLabel = Text(engine, parent, "Timing", {captionX, top + step * static_cast<float>(row), 600, 46}, 30);

  // The board of the level (or, for a custom run, the name of its board).
  screen->boardNameLabel = Text(engine, parent, "BoardName", {1000, 240, 600, 50}, 38);
  // Placed under normalGroup, so a custom run hides the board together with the group.
  GameObject* boardObject = engine.CreateObject("LocalBoard", screen->normalGroup);
  auto* board = screen->localBoard = boardObject->AddComponent<LocalScoreBoard>();
  board->titleLabel = Text(engine, boardObject, "BoardTitle", {1000, 292, 600, 40}, 28);
  board->titleLabel->color = {0.8f, 0.8f, 0.9f, 1};
  board->rowContainer = engine.CreateObject("Rows", boardObject);
  // The row labels are laid out with y 0; this offset brings them below the board's title.
  board->rowContainer->transform().localPosition = {0, 340, 0};
  board->noScoresObject = engine.CreateObject("NoScores", boardObject);
  Text(engine, board->noScoresObject, "NoScoresText", {1000, 340, 600, 46}, 32, PlayText("results_no_scores", "No scores yet"));
  board->maxRows = 7;
  // The engine is captured by reference and must outlive the board that keeps this function.
  board->rowTemplate = [&engine](GameObject* container) {
    GameObject* object = engine.CreateObject("Row", container);
    auto* rowScript = object->AddComponent<LocalScoreRow>();
    rowScript->rankLabel = Text(engine, object, "Rank", {1000, 0, 60, 46}, 32, "", HAlign::Right);
    rowScript->nameLabel = Text(engine, object, "Name", {1090, 0, 320, 46}, 32);
    rowScript->scoreLabel = Text(engine, object, "Score", {1410, 0, 190, 46}, 32, "", HAlign::Right);
    return rowScript;
  };

  // Experience.
  screen->levelLabel = Text(engine, parent, "PlayerLevel", {320, 832, 300, 50}, 34);
  GameObject* barBack = engine.CreateObject("ExperienceBack", parent);
  Panel(barBack, {620, 840, 700, 34}, {0.2f, 0.2f, 0.28f, 1}, 181);
  GameObject* bar = engine.CreateObject("ExperienceBar", parent);
  // Same rectangle as the background but one order higher; ShowProgress sets how much of it is
  // filled.
  screen->experienceBar = Panel(bar, {620, 840, 700, 34}, {0.95f, 0.75f, 0.2f, 1}, 182);
  screen->experienceBar->fillMethod = platform::FillMethod::Horizontal;
  screen->progressLabel = Text(engine, parent, "Progress", {1340, 832, 260, 50}, 30);

  // Saving the run as a replay.
  screen->replaySaveObject = engine.CreateObject("SaveReplay", parent);
  // The key's name is read once here, so a later change of saveReplayKey does not reach the
  // caption.
  auto* save = screen->replaySaveObject->AddComponent<platform::Button>(screen->saveReplayKey + ": save replay");
  save->rect = {1000, 720, 400, 60};
  save->order = kOrder;
  save->textColor = {0.08f, 0.07f, 0.14f, 1};
  save->onClick.Add([screen] { screen->OnSaveReplayButton(); }, screen);
  // Lies in the same place as the save button, which SaveReplay hides before it writes the
  // message.
  screen->saveMessage = Text(engine, parent, "SaveMessage", {1000, 790 - 60, 620, 46}, 28);
  screen->saveMessage->style.wrap = true;
  GameObject* dialog = screen->saveDialog = engine.CreateObject("SaveReplayDialog", parent);
  // Update and the field's handler take an active dialog to mean that a name is being typed, so it
  // starts inactive.
  dialog->SetActive(false);
  Panel(dialog, {560, 380, 800, 300}, {0.1f, 0.08f, 0.18f, 0.97f}, 190);
  auto* caption = screen->saveDialogCaption = Text(engine, dialog, "Caption", {600, 400, 720, 100}, 36, PlayText("results_save_as", "Save the replay as"),
                       HAlign::Center);
  caption->order = 191;
  caption->style.wrap = true;
  auto* field = screen->saveNameField = engine.CreateObject("ReplayName", dialog)->AddComponent<platform::InputField>();
  field->rect = {620, 510, 680, 70};
  field->characterLimit = 40;
  field->order = 191;
  auto* keys = Text(engine, dialog, "Keys", {600, 600, 720, 50}, 30, PlayText("results_save_keys", "Enter: save    Esc: cancel"), HAlign::Center);
  keys->order = 191;

  screen->footerLabel = Text(engine, parent, "Footer", {320, 894, 1300, 60}, 30, footer);
  screen->footerLabel->style.wrap = true;
  screen->noticeLabel = Text(engine, parent, "Notice", {320, 960, 1300, 50}, 30);
  screen->noticeLabel->color = {1, 0.55f, 0.45f, 1};
  return screen;
}

}  // namespace bb
