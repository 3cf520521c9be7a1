/*
 * Shows the events in the main menu and on a scene of their own, and takes the player from
 * choosing one to playing it with their own copy of its song. The events live in the level
 * manager; the menu card shows the first that admits the player's level, and its button loads the
 * scene. There SelectEvent checks the level and starts the countdown, LoadEventSong accepts a file
 * only if its length matches the event's, and HandOn gives it to the analyser. WaitForAnalysis
 * then unlocks OnPlayButton, which passes event and song to FrontEnd. The selected index, the
 * current track's clip and the analysisDone flag tie these steps together.
 */
#include "meta/tournament_screen.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "analysis/song_analyzer.h"
#include "audio/decode_to_clip.h"
#include "meta/experience_levels.h"
#include "progress/experience_store.h"
#include "meta/file_browser.h"
#include "meta/front_end.h"
#include "meta/menu_widgets.h"
#include "meta/tournament_downloads.h"
#include "meta/waveform_image.h"
#include "platform/audio_source.h"
#include "platform/browser.h"
#include "platform/camera.h"
#include "platform/localization.h"
#include "platform/localized_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui/ui_input.h"
#include "platform/xml_record.h"
#include "play/level_manager.h"
#include "play/local_score_table.h"
#include "play/custom_song.h"
#include "audio/menu_audio.h"
#include "level/scene_names.h"

namespace bb {
namespace {

using platform::Button;
using platform::Engine;
using platform::GameObject;
using platform::Image;
using platform::Label;
using platform::Localization;
using platform::Log;
using menu::Put;

// Fixed times used when the host sent no clock or an end time does not read.
constexpr std::int64_t kFallbackSeconds = 1;

// Points at the live list, not a copy, so a song path stored in an event is still there when the
// screen is opened again. Null without a level manager, which callers must test.
std::vector<std::shared_ptr<TournamentEvent>>* Events() {
  return LevelManager::Instance ? &LevelManager::Instance->tournamentEvents : nullptr;
}

int PlayerLevel() { return ExperienceLevels::GetCurrentLevel().level; }

std::string Text(const char* key) { return Localization::Get(key); }

std::string TempoText(float bpm) { return platform::FormatXmlFloat(bpm) + " " + Text("bpm_label"); }

// The time left of an event for a countdown, logging why when it is not known.
std::int64_t SecondsLeftOr(const TournamentInfo& info, std::int64_t fallback, bool cardWording) {
  // The end time is parsed here only to tell the two failures apart: a malformed time logs an
  // error, while a missing host clock shows up below as an empty result. Both end in the caller's
  // fallback.
  if (!tournament::ParseEndTime(info.endTime)) {
    if (cardWording) {
      Log::Error("WRONG FORMAT");
    } else {
      Log::Error(info.endTime + " is not in the correct format.");
    }
    return fallback;
  }
  Log::Info("SteamUtils.GetServerRealTime()");
  return TournamentDownloads::SecondsLeft(info).value_or(fallback);
}

Button* PanelButton(Engine& engine, const std::string& name, GameObject* parent, platform::Rect r, const char* key) {
  auto* button = Put<Button>(engine, name, parent, r);
  button->textStyle.hAlign = platform::HAlign::Center;
  menu::MenuColors(*button);
  platform::LocalizedText::Bind(button->gameObject(), key);
  return button;
}

}  // namespace

// ---- TournamentCountdown

void TournamentCountdown::Start() {
  // Restart may already have started the loop before Start runs. A second loop would take two
  // seconds off the countdown every second.
  if (!running_.IsRunning()) running_ = StartRoutine(Run());
}

// Sets a new time and begins the loop again, stopping the old one first so that only one counts
// down. Set overText and onOver before calling it, since Tick reads both.
void TournamentCountdown::Restart(std::int64_t seconds) {
  secondsLeft = seconds;
  if (running_.IsRunning()) StopRoutine(running_);
  running_ = StartRoutine(Run());
}

// Counts first and shows the result: from 2 the label goes through the texts for 1 and 0, then to
// overText. The loop does not end there, so onOver is called again on each later tick and must
// bear repetition.
void TournamentCountdown::Tick() {
  if (secondsLeft <= 0) {
    if (label) label->text = overText;
    if (onOver) onOver();
    return;
  }
  --secondsLeft;
  if (label) label->text = tournament::CountdownText(secondsLeft);
}

platform::Routine TournamentCountdown::Run() {
  for (;;) {
    Tick();
    // Tick takes off one second per pass, so this wait and that step must change together.
    co_await platform::WaitSecondsRealtime(1.0f);
  }
}

// ---- TournamentMenuCard

TournamentMenuCard* TournamentMenuCard::Add(Engine& engine) {
  // The root object carries the card component, the countdown and the downloads; only its child,
  // card->card, is switched on and off. Hiding the card therefore leaves the root, and the
  // downloads on it, active.
  GameObject* root = engine.CreateObject("TournamentMenuCard");
  auto* card = root->AddComponent<TournamentMenuCard>();
  card->card = engine.CreateObject("tournament_card", root);
  auto* button = Put<Button>(engine, "tournament_card_button", card->card, {1330, 230, 540, 250});
  menu::MenuColors(*button);
  button->onClick.Add([card] { card->GoToTournamentScene(); });
  auto* caption = Put<Label>(engine, "tournament_card_caption", card->card, {1350, 240, 500, 44}, "", 30);
  platform::LocalizedText::Bind(caption->gameObject(), "tournament_card_caption");
  card->title = Put<Label>(engine, "tournament_card_title", card->card, {1350, 290, 380, 60}, "", 42);
  card->countdownLabel = Put<Label>(engine, "tournament_card_countdown", card->card, {1350, 360, 380, 50}, "", 36);
  card->badge = Put<Image>(engine, "tournament_card_badge", card->card, {1740, 300, 110, 110});
  card->liveMark = engine.CreateObject("tournament_card_live", card->card);
  auto* live = Put<Label>(engine, "tournament_card_live_text", card->liveMark, {1350, 420, 500, 44}, "", 28);
  live->color = {0.55f, 1, 0.6f, 1};
  platform::LocalizedText::Bind(live->gameObject(), "tournament_card_open");
  card->countdown = root->AddComponent<TournamentCountdown>();
  card->countdown->label = card->countdownLabel;
  // Stays off until Fill has a time to count; otherwise its Start would begin counting without
  // one.
  card->countdown->SetEnabled(false);
  card->card->SetActive(false);

  auto* downloads = root->AddComponent<TournamentDownloads>();
  // The callback keeps a plain pointer to the card; both components belong to the same object. It
  // may find no events at all, as it also runs after a failed list download, and Fill then leaves
  // the card hidden.
  downloads->onEventsReady = [card] { card->Fill(); };
  downloads->onFinishedEvent = [&engine](const TournamentInfo& info) {
    // Without a shared board the rank is the player's place on this device's
    // table of the event: shown only when they played it.
    const auto table = LocalScoreTable::Load(info.trackName);
    if (!table || table->empty()) {
      Log::Info("Finished tournament \"" + info.title + "\" was not played here");
      return;
    }
    // A non-empty table counts as first place, so the reward is the one BadgeForRank gives for
    // rank 1.
    RewardPopup::Create(engine)->Show(info, 1);
  };
  return card;
}

// Shows the first event in list order that admits the player's level; later ones are reached
// through the scene. With levels 1-5 on the first event and 6-10 on the second, a level 7 player
// sees the second. The card is hidden first, so it stays hidden when none fits.
void TournamentMenuCard::Fill() {
  card->SetActive(false);
  const auto* events = Events();
  if (!events) return;
  const int level = PlayerLevel();
  for (const auto& event : *events) {
    const TournamentInfo& info = event->info;
    if (!tournament::Admits(info, level)) continue;
    title->text = info.title;
    // With no usable time the countdown starts from 1: the first tick shows the text for 0 and the
    // next one says the event is over.
    secondsLeft = SecondsLeftOr(info, kFallbackSeconds, true);
    badge->picture = "Badges/" + info.firstBadge;
    card->SetActive(true);
    // Opens the way to the scene: GoToTournamentScene does nothing until this is set, and here
    // that takes an event the player may enter.
    LevelManager::Instance->tournamentsLoaded = true;
    countdown->overText = Text("tournament_event_over");
    countdown->onOver = [this] {
      if (liveMark) liveMark->SetActive(false);
    };
    countdown->SetEnabled(true);
    // Comes after overText and onOver are set and the component is enabled, because the new loop
    // relies on all three.
    countdown->Restart(secondsLeft);
    Log::Info("Tournament card: " + info.title + ", " + std::to_string(secondsLeft) + " s left");
    return;
  }
}

void TournamentMenuCard::GoToTournamentScene() {
  if (!LevelManager::Instance || !LevelManager::Instance->tournamentsLoaded) return;
  MenuAudio::Click();
  gameObject().engine().LoadScene(scenes::kTournamentScene);
}

// ---- RewardPopup

RewardPopup* RewardPopup::Create(Engine& engine) {
  // Builds the popup switched off; Show fills it and switches it on. The panel has order 50 and
  // catches the pointer, its contents have 51 and the button 52, so a new widget needs an order
  // above 50 to be seen over the panel.
  GameObject* root = engine.CreateObject("RewardPopup");
  auto* popup = root->AddComponent<RewardPopup>();
  auto* back = Put<Image>(engine, "reward_back", root, {560, 300, 800, 480});
  back->color = {0.1f, 0.07f, 0.2f, 0.96f};
  back->catchesPointer = true;
  back->order = 50;
  auto* heading = Put<Label>(engine, "reward_heading", root, {600, 320, 720, 50}, "", 36);
  heading->order = 51;
  platform::LocalizedText::Bind(heading->gameObject(), "reward_heading");
  popup->title = Put<Label>(engine, "reward_title", root, {600, 380, 720, 60}, "", 44);
  popup->rankLabel = Put<Label>(engine, "reward_rank", root, {600, 450, 480, 50}, "", 36);
  popup->badgeName = Put<Label>(engine, "reward_badge", root, {600, 510, 480, 50}, "", 36);
  popup->badgeExp = Put<Label>(engine, "reward_exp", root, {600, 570, 480, 50}, "", 36);
  popup->badgePicture = Put<Image>(engine, "reward_picture", root, {1130, 450, 160, 160});
  for (platform::Graphic* g : std::initializer_list<platform::Graphic*>{popup->title, popup->rankLabel, popup->badgeName,
                                                                        popup->badgeExp, popup->badgePicture})
    g->order = 51;
  auto* close = PanelButton(engine, "reward_close", root, {810, 680, 300, 70}, "reward_close");
  close->order = 52;
  close->onClick.Add([popup] { popup->Close(); });
  root->SetActive(false);
  return popup;
}

// Fills the popup and also pays out the badge's experience, so each call with a known badge adds
// it again; call it once per finished event. Ranks beyond 100 earn nothing and leave the popup
// hidden.
void RewardPopup::Show(const TournamentInfo& info, int rank) {
  if (rank > 100) {
    gameObject().SetActive(false);
    return;
  }
  gameObject().SetActive(true);
  title->text = info.title;
  rankLabel->text = Text("reward_rank") + " " + std::to_string(rank);
  const std::string name = tournament::BadgeForRank(info, rank);
  // A badge name not in the table leaves name and experience blank and pays nothing, but the popup
  // still shows title and rank.
  if (const Badge* badge = tournament::FindBadge(tournament::Badges(), name)) {
    badgeName->text = badge->name;
    badgeExp->text = "exp: " + std::to_string(badge->exp);
    badgePicture->picture = badge->picture;
    if (ExperienceStore::Instance) ExperienceStore::Instance->AddExperience(badge->exp);
  } else {
    badgeName->text = {};
    badgeExp->text = {};
  }
  Log::Info("leaderboard.DownloadScores(");
  if (auto* ui = platform::UiInput::Current()) {
    // Moves the selection to the close button, so the popup can be dismissed without a pointer.
    if (auto* close = gameObject().engine().Find("reward_close")) ui->SetSelected(close->GetComponent<Button>());
  }
}

// Destroys the popup instead of hiding it, so a pointer from Create must not be kept past this;
// the next finished event gets a new one.
void RewardPopup::Close() { platform::Destroy(&gameObject()); }

// ---- TournamentRow

void TournamentRow::Init(int rowIndex, const TournamentInfo& info) {
  // The widgets, the countdown and iconChoices must be in place before this call, since they are
  // used at once.
  index = rowIndex;
  title->text = info.title;
  picture->picture = info.cardImage;
  icon->picture = info.cardIcon;
  // When choices are given, a random one replaces the event's own icon. The screen gives every row
  // three choices, so its rows show one of those.
  if (!iconChoices.empty()) {
    const int pick = platform::Random::Shared().Range(0, static_cast<int>(iconChoices.size()));
    icon->picture = iconChoices[static_cast<std::size_t>(pick)];
  }
  for (Label* rank : rankLabels) rank->text = tournament::RankText(info);
  countdown->overText = "event is over";
  // The row counts the event's own time when the host's clock is known, as
  // the card and the event screen do; 1 s only without it.
  countdown->Restart(SecondsLeftOr(info, kFallbackSeconds, false));
}

// ---- TournamentScreen

TournamentScreen* TournamentScreen::Instance = nullptr;

namespace {

// Creates the whole scene in code and stores each widget in the screen's fields. Start and the
// handlers use those fields without null checks, so a widget removed here must also go from the
// code that uses it.
void BuildScene(Engine& engine) {
  FrontEnd::EnsurePersistent(engine);
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->backgroundColor = {0.1f, 0.08f, 0.2f, 1};
  GameObject* root = engine.CreateObject("TournamentScreen");
  auto* screen = root->AddComponent<TournamentScreen>();

  auto* heading = Put<Label>(engine, "tournament_heading", nullptr, {300, 40, 1320, 90}, "", 72);
  heading->style.hAlign = platform::HAlign::Center;
  platform::LocalizedText::Bind(heading->gameObject(), "tournament_heading");
  auto* back = PanelButton(engine, "tournament_back", nullptr, {40, 40, 220, 70}, "tournament_back");
  back->onClick.Add([&engine] {
    MenuAudio::Click();
    engine.LoadScene(scenes::kLevelSelection);
  });
  // The back button must be the first entry: with no events, Start selects buttons.front(). Being
  // in this list also means it is unusable while a song is loaded and analysed.
  screen->buttons.push_back(back);

  screen->rowContainer = engine.CreateObject("tournament_rows");
  screen->emptyNote = Put<Label>(engine, "tournament_none", nullptr, {60, 180, 760, 120}, "", 34);
  screen->emptyNote->style.wrap = true;

  screen->trackNameLabel = Put<Label>(engine, "tournament_track", nullptr, {900, 160, 960, 64}, "", 50);
  screen->tempoLabel = Put<Label>(engine, "tournament_tempo", nullptr, {900, 230, 400, 48}, "", 36);
  screen->countdownLabel = Put<Label>(engine, "tournament_countdown", nullptr, {1320, 230, 540, 48}, "", 36);
  screen->countdown = root->AddComponent<TournamentCountdown>();
  screen->countdown->label = screen->countdownLabel;
  screen->countdown->SetEnabled(false);
  for (int i = 0; i < 3; ++i) {
    // Three columns 320 apart, at x = 900, 1220 and 1540, for the first, second and third badge.
    // The pictures start fully transparent and SelectEvent makes them visible.
    const float x = 900 + static_cast<float>(i) * 320;
    screen->badgePictures[i] = Put<Image>(engine, "tournament_badge_" + std::to_string(i), nullptr, {x, 300, 110, 110});
    screen->badgePictures[i]->color = {1, 1, 1, 0};
    screen->badgeLabels[i] = Put<Label>(engine, "tournament_badge_exp_" + std::to_string(i), nullptr,
                                        {x + 120, 330, 190, 50}, "", 32);
  }
  screen->analysisLabel = Put<Label>(engine, "tournament_analysis", nullptr, {900, 420, 960, 44}, "", 30);
  GameObject* waveObject = engine.CreateObject("tournament_waveform");
  waveObject->transform().localPosition = {900, 470, 0};
  auto* wave = waveObject->AddComponent<WaveformImage>();
  wave->rect = {0, 0, 960, 100};
  wave->barColor = {0.95f, 0.75f, 0.25f, 1};
  wave->background = Put<Image>(engine, "tournament_waveform_back", waveObject, {0, 0, 960, 100});
  wave->fill = Put<Image>(engine, "tournament_waveform_fill", waveObject, {0, 0, 960, 100});
  wave->background->SetEnabled(false);
  wave->fill->SetEnabled(false);
  screen->waveform = wave;
  screen->progressBar = Put<Image>(engine, "tournament_progress", nullptr, {900, 580, 960, 16});
  screen->progressBar->color = {0.9f, 0.68f, 0.18f, 1};
  screen->progressBar->fillMethod = platform::FillMethod::Horizontal;
  screen->progressBar->fillAmount = 0;

  // The song this device must find.
  screen->songNeededGroup = engine.CreateObject("tournament_song_needed");
  auto* needed = Put<Label>(engine, "tournament_needed_text", screen->songNeededGroup, {900, 620, 960, 50}, "", 32);
  platform::LocalizedText::Bind(needed->gameObject(), "tournament_song_needed");
  screen->songField = Put<platform::InputField>(engine, "tournament_song_path", screen->songNeededGroup,
                                                {900, 680, 700, 64});
  screen->songField->placeholder = "/path/to/song.mp3";
  auto* load = PanelButton(engine, "tournament_load_song", screen->songNeededGroup, {1610, 680, 250, 64},
                           "tournament_load_song");
  load->onClick.Add([screen] {
    MenuAudio::Click();
    screen->OpenSongFile(screen->songField->text());
  });
  // Submitting the field takes the same path as the load button, so both get the same checks.
  screen->songField->onSubmit.Add([screen](const std::string& text) { screen->OpenSongFile(text); });
  auto* find = PanelButton(engine, "tournament_find_song", screen->songNeededGroup, {900, 770, 520, 64},
                           "tournament_find_song");
  find->onClick.Add([screen] { screen->BrowseForSong(); });
  auto* buy = PanelButton(engine, "tournament_buy", screen->songNeededGroup, {1440, 770, 420, 64}, "tournament_buy");
  buy->onClick.Add([screen] { screen->OnBuyTrackButton(); });
  screen->buttons.insert(screen->buttons.end(), {load, find, buy});

  // Takes the same place as the song-needed group, both starting at y = 620, so code that shows
  // one must hide the other.
  screen->readyGroup = engine.CreateObject("tournament_ready");
  auto* ready = Put<Label>(engine, "tournament_ready_text", screen->readyGroup, {900, 620, 960, 50}, "", 32);
  platform::LocalizedText::Bind(ready->gameObject(), "tournament_ready");
  auto* play = PanelButton(engine, "tournament_play", screen->readyGroup, {900, 690, 420, 84}, "tournament_play");
  play->onClick.Add([screen] { screen->OnPlayButton(); });
  screen->buttons.push_back(play);
  screen->readyGroup->SetActive(false);

  screen->loadingOverlay = engine.CreateObject("tournament_loading");
  auto* dim = Put<Image>(engine, "tournament_loading_dim", screen->loadingOverlay, {0, 0, 1920, 1080});
  dim->color = {0, 0, 0, 0.55f};
  dim->catchesPointer = true;
  // Covers the screen at order 40 and catches the pointer. The error popup starts at 60, so it can
  // still be read and closed while the overlay is up.
  dim->order = 40;
  auto* loading = Put<Label>(engine, "tournament_loading_text", screen->loadingOverlay, {0, 500, 1920, 80}, "", 48);
  loading->style.hAlign = platform::HAlign::Center;
  loading->order = 41;
  platform::LocalizedText::Bind(loading->gameObject(), "tournament_loading");
  screen->loadingOverlay->SetActive(false);

  screen->errorPopup = engine.CreateObject("tournament_error");
  auto* panel = Put<Image>(engine, "tournament_error_back", screen->errorPopup, {510, 360, 900, 330});
  panel->color = {0.25f, 0.08f, 0.12f, 0.97f};
  panel->catchesPointer = true;
  panel->order = 60;
  screen->errorText = Put<Label>(engine, "tournament_error_text", screen->errorPopup, {550, 390, 820, 180}, "", 34);
  screen->errorText->style.wrap = true;
  screen->errorText->order = 61;
  auto* ok = PanelButton(engine, "tournament_error_ok", screen->errorPopup, {810, 590, 300, 70}, "tournament_ok");
  ok->order = 62;
  ok->onClick.Add([screen] {
    MenuAudio::Click();
    screen->errorPopup->SetActive(false);
  });
  screen->errorPopup->SetActive(false);

  GameObject* analysisObject = engine.CreateObject("tournament_analyser");
  analysisObject->AddComponent<platform::AudioSource>();
  screen->analyzer = analysisObject->AddComponent<analysis::SongAnalyzer>();
  // Set before a song is handed over, because WaitForAnalysis measures loudness and draws the
  // waveform from the data of the entire song.
  screen->analyzer->SetAnalyzeWholeSong(true);
}

}  // namespace

void TournamentScreen::Register(Engine& engine) { engine.RegisterScene(scenes::kTournamentScene, BuildScene); }

void TournamentScreen::OnDestroy() {
  // Clears the pointer only if it is still this screen's, so a screen that has since taken over
  // keeps its place.
  if (Instance == this) Instance = nullptr;
}

// Builds one row per event, then selects the first event the player may enter. The player's level
// has to be read before that, since SelectEvent checks against it.
void TournamentScreen::Start() {
  Instance = this;
  if (MenuAudio::Instance) MenuAudio::Instance->ResumeMusic();
  playerLevel = PlayerLevel();
  Engine& engine = gameObject().engine();
  const auto* events = Events();
  const std::size_t count = events ? events->size() : 0;
  emptyNote->text = count == 0 ? Text("tournament_none") : std::string{};
  Log::Info("Tournament screen: " + std::to_string(count) + " events at player level " + std::to_string(playerLevel));
  for (std::size_t i = 0; i < count; ++i) {
    // Rows are 170 apart and 155 high, leaving a gap of 15: the third row starts at 160 + 2 * 170
    // = 500.
    const float y = 160 + static_cast<float>(i) * 170;
    const std::string name = "tournament_row_" + std::to_string(i);
    GameObject* object = engine.CreateObject(name, rowContainer);
    auto* row = object->AddComponent<TournamentRow>();
    row->button = Put<Button>(engine, name + "_button", object, {60, y, 780, 155});
    menu::MenuColors(*row->button);
    row->picture = Put<Image>(engine, name + "_picture", object, {72, y + 14, 126, 126});
    row->icon = Put<Image>(engine, name + "_icon", object, {760, y + 14, 64, 64});
    row->title = Put<Label>(engine, name + "_title", object, {214, y + 10, 540, 54}, "", 40);
    row->rankLabels.push_back(Put<Label>(engine, name + "_rank", object, {214, y + 66, 300, 40}, "", 30));
    row->countdownLabel = Put<Label>(engine, name + "_countdown", object, {520, y + 66, 300, 40}, "", 30);
    row->countdown = object->AddComponent<TournamentCountdown>();
    row->countdown->label = row->countdownLabel;
    row->iconChoices = {"Cards/icon_star", "Cards/icon_bolt", "Cards/icon_note"};
    // Called only once the row's widgets, countdown and icon choices are set, as Init uses them
    // straight away.
    row->Init(static_cast<int>(i), (*events)[i]->info);
    // The row keeps its position in the event list, not the event, so the list must keep its order
    // while this screen is open.
    const int index = static_cast<int>(i);
    row->button->onClick.Add([this, index] {
      MenuAudio::Click();
      SelectEvent(index);
    });
    rows.push_back(row);
    buttons.push_back(row->button);
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Selecting an event outside the player's level would open an error popup, so those are passed
    // over. If none fits, nothing is selected here.
    if (!tournament::Admits((*events)[i]->info, playerLevel)) continue;
    SelectEvent(static_cast<int>(i));
    break;
  }
  if (auto* ui = platform::UiInput::Current()) {
    // Without rows the selection falls to the back button, the first one registered in BuildScene.
    Button* first = rows.empty() ? buttons.front() : rows.front()->button;
    ui->firstSelected = first;
    ui->SetSelected(first);
  }
}

// The popup is one reused object, so a second error replaces the text of the first. The selection
// moves to its OK button.
void TournamentScreen::ShowError(const std::string& text) {
  errorText->text = text;
  errorPopup->SetActive(true);
  if (auto* ui = platform::UiInput::Current()) {
    if (auto* ok = gameObject().engine().Find("tournament_error_ok")) ui->SetSelected(ok->GetComponent<Button>());
  }
}

void TournamentScreen::SetButtonsUsable(bool usable) {
  for (Button* b : buttons) b->usable = usable;
}

void TournamentScreen::CheckEndTime(const TournamentInfo& info) {
  secondsLeft = SecondsLeftOr(info, kFallbackScreenSeconds, false);
}

// Makes an event the current one. The index and the player's level are checked before anything
// changes, so a refused event leaves the previous selection, its song and its countdown as they
// were.
void TournamentScreen::SelectEvent(int index) {
  auto* events = Events();
  if (!events || index < 0 || static_cast<std::size_t>(index) >= events->size()) return;
  TournamentEvent& event = *(*events)[static_cast<std::size_t>(index)];
  const TournamentInfo& info = event.info;
  switch (tournament::CheckRank(info, playerLevel)) {
    case tournament::RankCheck::TooLow:
      ShowError(Text("error_low_rank"));
      return;
    case tournament::RankCheck::TooHigh:
      ShowError(Text("error_high_rank"));
      return;
    case tournament::RankCheck::Admitted:
      break;
  }
  CheckEndTime(info);
  loadingOverlay->SetActive(true);
  readyGroup->SetActive(false);
  songNeededGroup->SetActive(true);
  // Has to be set before the song is loaded below, because LoadEventSong stores the path in the
  // event this index names.
  selectedEvent = index;
  trackNameLabel->text = info.trackName;
  tempoLabel->text = TempoText(info.bpm);
  analysisLabel->text = {};
  progressBar->fillAmount = 0;
  Log::Info("leaderboard.DownloadScores(tournament.info.leaderboardName)");
  // A path is present when a matching song was loaded for this event before. The file is decoded
  // and measured again, since it may have been replaced or removed meanwhile.
  if (!event.info.songPath.empty()) {
    Log::Info("Re-loading track at " + event.info.songPath);
    const double length = LoadEventSong(event.info.songPath, info.songLength);
    if (!tournament::SameLength(length, info.songLength)) {
      ShowError(Text("error_wrong_song"));
      readyGroup->SetActive(false);
      songNeededGroup->SetActive(true);
    } else {
      // The play group appears while the analysis may still be running. Until it ends the buttons
      // are unusable and OnPlayButton also tests analysisDone.
      readyGroup->SetActive(true);
      songNeededGroup->SetActive(false);
    }
  }
  const std::string* names[3] = {&info.firstBadge, &info.secondBadge, &info.thirdBadge};
  for (int i = 0; i < 3; ++i) {
    // Blanked first, so a badge name missing from the table shows nothing instead of the previous
    // event's badge.
    badgePictures[i]->color = {1, 1, 1, 0};
    badgeLabels[i]->text = {};
    for (const Badge& badge : tournament::Badges()) {
      if (badge.name != *names[i]) continue;
      badgePictures[i]->picture = badge.picture;
      badgePictures[i]->color = {1, 1, 1, 1};
      badgeLabels[i]->text = "exp: " + std::to_string(badge.exp);
    }
  }
  // A song handed on just above is still being analysed, so the overlay stays and WaitForAnalysis
  // takes it down.
  if (analysisDone || !songLoaded) loadingOverlay->SetActive(false);
  countdown->overText = Text("tournament_event_over");
  countdown->SetEnabled(true);
  countdown->Restart(secondsLeft);
}

// Decodes the file and returns its length in seconds, or -1 after showing the decoder's error. Any
// other length is returned without a message, so the caller must compare it and report a mismatch.
// Buttons and overlay are restored here on failure or mismatch; after a match they stay locked
// until WaitForAnalysis ends.
double TournamentScreen::LoadEventSong(const std::string& path, double expected) {
  songPath = path;
  SetButtonsUsable(false);
  loadingOverlay->SetActive(true);
  std::string error;
  auto clip = DecodeSong(path, &error);
  if (!clip) {
    SetButtonsUsable(true);
    loadingOverlay->SetActive(false);
    ShowError(error);
    return -1;
  }
  // Read now because the clip is moved away before the length is returned.
  const double length = clip->length();
  char line[96];
  std::snprintf(line, sizeof line, "checkLength =%g  clip.length = %g", expected, length);
  Log::Info(line);
  // An expected length of -1 only measures the file: the clip is dropped and the length returned.
  if (expected != -1 && tournament::SameLength(length, expected)) {
    // The old song is let go only once the new one is accepted, so a wrong file leaves it in
    // place. The analyser, the current track and this screen each give up their hold, the track
    // only if it still has this same clip.
    if (clip_) {
      analyzer->ClearClip();
      if (LevelManager::Instance && LevelManager::Instance->currentTrack.clip == clip_)
        LevelManager::Instance->currentTrack.clip.reset();
      clip_.reset();
    }
    // Remembers the path in the shared event, for the next selection and for OnPlayButton. On a
    // reload `path` is this very string, and assigning it to itself changes nothing.
    if (auto* events = Events(); events && selectedEvent >= 0)
      (*events)[static_cast<std::size_t>(selectedEvent)]->info.songPath = path;
    HandOn(std::move(clip));
    songLoaded = true;
    return length;
  }
  SetButtonsUsable(true);
  loadingOverlay->SetActive(false);
  return length;
}

// Handles a path from the field or the file browser. Without a selected event there is no length
// to compare with, so it does nothing; an empty path is ignored as well.
void TournamentScreen::OpenSongFile(const std::string& path) {
  auto* events = Events();
  if (!events || selectedEvent < 0 || path.empty()) return;
  const TournamentInfo& info = (*events)[static_cast<std::size_t>(selectedEvent)]->info;
  const double length = LoadEventSong(path, info.songLength);
  // The decoder's message is already on screen, and the wrong-song text would replace it.
  if (length < 0) return;
  if (!tournament::SameLength(length, info.songLength)) {
    ShowError(Text("error_wrong_song"));
    return;
  }
  readyGroup->SetActive(true);
  songNeededGroup->SetActive(false);
}

void TournamentScreen::BrowseForSong() {
  MenuAudio::Click();
  // One browser at a time: a second press while it is open is ignored.
  if (FileBrowser::Current()) return;
  FileBrowser::Open(gameObject().engine(), [this](const std::string& path) {
    if (FileBrowser* open = FileBrowser::Current()) open->Close();
    // Puts the chosen path in the field as well, so the player sees it and can edit it if the file
    // is refused.
    songField->SetText(path);
    OpenSongFile(path);
  });
}

// Shares one clip between this screen, the current track and the analyser; LoadEventSong later
// compares the first two to know whose clip it is releasing.
void TournamentScreen::HandOn(std::shared_ptr<platform::AudioClip> clip) {
  clip_ = clip;
  // Locks play again, as the flag may still be set from the previous song.
  analysisDone = false;
  if (LevelManager::Instance) LevelManager::Instance->currentTrack.clip = clip;
  analyzer->NewSong(clip);
  // Started after NewSong, because the routine polls the analyser and could otherwise see the
  // previous song's finished state.
  StartRoutine(WaitForAnalysis());
}

// Checks the analyser once per frame until it reports ready or failed, then unlocks the screen and
// publishes the results.
platform::Routine TournamentScreen::WaitForAnalysis() {
  analysisLabel->text = Text("tournament_analysing");
  while (!analyzer->songReady() && !analyzer->songFailed()) {
    // The total is 0 until it is known, and dividing by it would give no usable fill. After that,
    // 250 of 1000 frames fill a quarter of the bar.
    if (analyzer->totalFrames() > 0)
      progressBar->fillAmount = static_cast<float>(analyzer->workerProgress()) /
                                static_cast<float>(analyzer->totalFrames());
    co_await platform::NextFrame();
  }
  loadingOverlay->SetActive(false);
  // Given back on failure too, so the player can choose another file or leave.
  SetButtonsUsable(true);
  if (analyzer->songFailed()) {
    analysisLabel->text = {};
    // LoadEventSong's callers have already shown the play group for this song, so a failed
    // analysis has to swap the groups back. analysisDone stays false.
    readyGroup->SetActive(false);
    songNeededGroup->SetActive(true);
    ShowError(analyzer->failure());
    co_return;
  }
  // The loop can end before a last progress update, so the bar is filled explicitly.
  progressBar->fillAmount = 1;
  const analysis::BandAnalysisData& all = analyzer->allData();
  const Loudness loudness = MeasureLoudness(all.magnitudeSmooth());
  Log::Info("-----Avg magnitude: " + platform::FormatXmlFloat(loudness.avg) + " -----");
  Log::Info("-----Min mag: " + platform::FormatXmlFloat(loudness.min) + " -----");
  Log::Info("-----Max mag: " + platform::FormatXmlFloat(loudness.max) + " -----");
  // The loudness values go into the shared current track, beside the clip HandOn put there.
  if (LevelManager::Instance) {
    TrackInfo& track = LevelManager::Instance->currentTrack;
    track.avgMagnitude = loudness.avg;
    track.minMagnitude = loudness.min;
    track.maxMagnitude = loudness.max;
  }
  // Shown here only: an event's song keeps no picture among the saved tracks.
  if (waveform) waveform->DrawWaveform(all, loudness.max, loudness.min, {});
  analysisLabel->text = Text("tournament_analysed");
  // Set last, once loudness and waveform are done, since OnPlayButton takes it as permission to
  // start.
  analysisDone = true;
  Log::Info("Tournament song analysed: " + songPath);
}

// Hands the event, its song path, difficulty and arena to FrontEnd. Does nothing without a
// selected event or a finished analysis.
void TournamentScreen::OnPlayButton() {
  auto* events = Events();
  if (!events || selectedEvent < 0 || !analysisDone) return;
  MenuAudio::Click();
  const auto& event = (*events)[static_cast<std::size_t>(selectedEvent)];
  FrontEndPick pick;
  pick.songPath = event->info.songPath;
  pick.difficulty = event->info.difficulty;
  pick.arenaName = event->info.arenaName;
  // The pick shares ownership of the event, so the event outlives this screen for as long as the
  // pick is held.
  pick.tournament = event;
  if (LevelManager::Instance) pick.waveform = LevelManager::Instance->currentTrack.waveform;
  loadingOverlay->SetActive(true);
  FrontEnd::Choose(gameObject().engine(), std::move(pick));
}

void TournamentScreen::OnBuyTrackButton() {
  auto* events = Events();
  if (!events || selectedEvent < 0) return;
  MenuAudio::Click();
  const std::string& link = (*events)[static_cast<std::size_t>(selectedEvent)]->info.trackLink;
  // An event may have no shop link. That case and a link the browser call turns down both end in a
  // log line, with no popup.
  if (link.empty() || !platform::Browser::OpenUrl(link)) Log::Warning("No shop link to open for this event");
}

}  // namespace bb
