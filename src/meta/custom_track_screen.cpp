/*
 * Lets the player load a song, have it analysed and start a run on it. A song comes from the
 * default track in Start or from LoadSongFile, which decodes on a worker thread while Update polls
 * for the end; both paths meet in OnSongLoaded. That starts the analyser, whose listeners end in
 * OnAnalysisDone or FinishSongFailure. The results go into LevelManager's currentTrack, which
 * OnPlayButton turns into a pick for FrontEnd. A new load is refused while one is under way.
 */
#include "meta/custom_track_screen.h"

#include <algorithm>
#include <filesystem>

#include "audio/builtin_audio.h"
#include "audio/decode_to_clip.h"
#include "meta/builtin_levels.h"
#include "meta/file_browser.h"
#include "meta/front_end.h"
#include "meta/menu_widgets.h"
#include "platform/audio_source.h"
#include "platform/camera.h"
#include "platform/localization.h"
#include "platform/localized_text.h"
#include "platform/log.h"
#include "platform/ui/ui_input.h"
#include "platform/xml_record.h"
#include "play/custom_song.h"
#include "play/level_manager.h"
#include "audio/menu_audio.h"
#include "play/scene_button.h"
#include "level/scene_names.h"
#include "play/score_rules.h"

namespace bb {

namespace fs = std::filesystem;
using platform::Button;
using platform::Engine;
using platform::GameObject;
using platform::Image;
using platform::Label;
using platform::Log;

std::string CustomTrackScreen::TempoText(float bpm) {
  return platform::FormatXmlFloat(bpm) + " " + platform::Localization::Get("bpm_label");
}

analysis::SongAnalyzer& CustomTrackScreen::Analyzer() {
  if (analyzer) return *analyzer;
  // One analyser for the menus, on an object that survives their scenes: the
  // current track's analysis is a view of its data.
  Engine& engine = gameObject().engine();
  GameObject* object = engine.Find("CustomTrackAnalysis");
  if (!object) {
    object = engine.CreateObject("CustomTrackAnalysis");
    engine.DontDestroyOnLoad(object);
    object->AddComponent<platform::AudioSource>();
    auto* created = object->AddComponent<analysis::SongAnalyzer>();
    created->SetAnalyzeWholeSong(true);
  }
  analyzer = object->GetComponent<analysis::SongAnalyzer>();
  return *analyzer;
}

// Shows either the default track, analysed afresh, or the track already in LevelManager with its
// earlier results. OnAnalysisDone clears useDefaultTrack, so coming back after a success takes the
// second way.
void CustomTrackScreen::Start() {
  if (MenuAudio::Instance) MenuAudio::Instance->ResumeMusic();
  LevelManager* level = LevelManager::Instance;
  if (!level) return;
  if (scroll) scroll->SetHorizontalNormalizedPosition(level->customScreenScroll);
  // Play and tempo stay off until a track with results is there.
  SetButtonsUsable(false);
  if (auto [problem, path] = FrontEnd::TakeProblem(); !problem.empty()) ShowNotice(problem);
  if (level->useDefaultTrack) {
    level->customTrackName = kDefaultTrackName;
    if (nameLabel) nameLabel->text = level->customTrackName;
    if (!defaultTrack.clip && !defaultSongName.empty()) defaultTrack.clip = BuiltinAudio::LoadSongClip(defaultSongName);
    level->currentTrack = defaultTrack;
    // An empty path tells OnPlayButton to use the built-in song and keeps songPath out of the
    // record.
    level->mp3Path.clear();
    OnSongLoaded(defaultTrack.clip);
  } else {
    if (waveform) waveform->SetWaveform(level->currentTrack.waveform);
    if (nameLabel) nameLabel->text = level->customTrackName;
    ShowTempo();
    if (difficultySelector) difficultySelector->SetDifficulty(level->difficulty);
    SetButtonsUsable(true);
    Log::Info("Custom track shown: " + level->customTrackName + " at " + platform::FormatXmlFloat(level->currentTrack.bpm) +
              " bpm");
  }
  TruncateTrackName();
  LoadSavedTracks();
}

void CustomTrackScreen::OnDestroy() {
  // The analyser outlives the screen: its listeners find the screen gone.
  alive_.reset();
}

void CustomTrackScreen::SetButtonsUsable(bool usable) {
  for (platform::Widget* button : buttons) button->usable = usable;
}

// An empty text hides the notice, which is how LoadSongFile clears an old one.
void CustomTrackScreen::ShowNotice(const std::string& text) {
  if (!notice) return;
  notice->text = text;
  notice->gameObject().SetActive(!text.empty());
}

void CustomTrackScreen::ShowLoading(const std::string& text) {
  if (loadingOverlay) loadingOverlay->SetActive(true);
  if (loadingLabel) loadingLabel->text = text;
  if (loadingBar) loadingBar->fillAmount = 0;
  loadingTime_ = 0;
}

void CustomTrackScreen::ShowTempo() {
  if (tempoLabel && LevelManager::Instance) tempoLabel->text = TempoText(LevelManager::Instance->currentTrack.bpm);
}

void CustomTrackScreen::TruncateTrackName() {
  // Cut at 40 characters, never inside one (names are UTF-8).
  if (!nameLabel) return;
  std::string& text = nameLabel->text;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character, so only the others are counted.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // True at the first byte of the character after the last allowed one; cutting there leaves
    // exactly kNameLimit characters, and a name of just that length is untouched.
    if (characters++ == kNameLimit) {
      text.resize(i);
      return;
    }
  }
}

// Takes a clip from Start or Update, ready or null, and leads it into the analysis. A null clip
// ends in FinishSongFailure before currentTrack is touched.
void CustomTrackScreen::OnSongLoaded(std::shared_ptr<platform::AudioClip> clip) {
  Log::Info("On song loaded");
  LevelManager* level = LevelManager::Instance;
  if (!level) return;
  if (!clip) {
    FinishSongFailure("The song could not be loaded");
    return;
  }
  level->currentTrack.clip = clip;
  analysis::SongAnalyzer& songAnalyzer = Analyzer();
  // The default track writes no files, the cache included.
  songAnalyzer.SetCacheAnalysis(!level->useDefaultTrack);
  // This way starts the analyser without adding listeners or setting analysing_, so OnAnalysisDone
  // does no work: tempo and loudness stay as they were and nothing is stored.
  if (skipAnalysis) {
    songAnalyzer.NewSong(clip);
    SetButtonsUsable(true);
    if (loadingOverlay) loadingOverlay->SetActive(false);
    return;
  }
  SetButtonsUsable(false);
  ShowLoading(platform::Localization::Get("custom_analysing") + " " + level->customTrackName);
  // One screen listens at a time; a screen of an earlier visit left its listeners behind.
  static constexpr char kListeners = 0;
  // The address of the static serves as the owner key. It is the same for every screen, so this
  // also removes the listeners of a screen already destroyed, and a second song does not report
  // twice.
  songAnalyzer.SongLoaded.RemoveOwner(&kListeners);
  songAnalyzer.SongFailed.RemoveOwner(&kListeners);
  // The lambdas hold a raw this, and the analyser may call them after the screen is gone.
  // OnDestroy drops alive_, which expires this weak pointer, and the test then skips the call.
  const std::weak_ptr<bool> alive = alive_;
  songAnalyzer.SongLoaded.Add(
      [this, alive] {
        if (!alive.expired()) OnAnalysisDone();
      },
      &kListeners);
  songAnalyzer.SongFailed.Add(
      [this, alive] {
        if (!alive.expired()) FinishSongFailure("Cannot analyse the song: " + analyzer->failure());
      },
      &kListeners);
  // Set before NewSong: should the news come during that call, OnAnalysisDone would return at once
  // with the flag still false, and the overlay would stay up.
  analysing_ = true;
  songAnalyzer.NewSong(clip);
}

void CustomTrackScreen::FinishSongFailure(const std::string& reason) {
  Log::Error(reason);
  analysing_ = false;
  if (loadingOverlay) loadingOverlay->SetActive(false);
  ShowNotice(reason);
  // What the screen showed before stays playable.
  LevelManager* level = LevelManager::Instance;
  // A tempo above 0 is the sign that a track is there to play.
  SetButtonsUsable(level && level->currentTrack.bpm > 0);
}

// Turns the analyser's data into tempo, loudness, picture and stored record. The order matters:
// useDefaultTrack is read for storing before it is cleared near the end, and the buttons come back
// only after currentTrack is filled.
void CustomTrackScreen::OnAnalysisDone() {
  if (!analysing_) return;
  analysing_ = false;
  LevelManager* level = LevelManager::Instance;
  if (!level || !analyzer) return;
  // A song analysed before is read from the cache: it is ready at once.
  Log::Info(analyzer->readFromCache() ? "The analysis of " + level->customTrackName + " was read from the cache"
                                      : "Analysed " + level->customTrackName);
  const float tempo = TempoByVote(analyzer->beats());
  level->currentTrack.bpm = tempo;
  ShowTempo();
  Log::Info("Track info: \n Avg BPM: " + platform::FormatXmlFloat(tempo));
  const analysis::BandAnalysisData& all = analyzer->allData();
  analysisData = &all;
  const Loudness loudness = MeasureLoudness(all.magnitudeSmooth());
  const std::string name = CustomTrackStore::StoredName(level->customTrackName);
  const std::string imagePath = CustomTrackStore::PicturePath(name).string();
  std::string pictureError;
  // Stays true without a waveform widget, so a picture that was not asked for does not count as
  // failed.
  bool saved = true;
  if (waveform) saved = waveform->DrawWaveform(all, loudness.max, loudness.min, name, &pictureError);
  Log::Info("-----Avg magnitude: " + platform::FormatXmlFloat(loudness.avg) + " -----");
  Log::Info("-----Min mag: " + platform::FormatXmlFloat(loudness.min) + " -----");
  Log::Info("-----Max mag: " + platform::FormatXmlFloat(loudness.max) + " -----");
  // The deleter does nothing because the data belongs to the analyser; the pointer is a view and
  // holds only while the analyser and that data live. A normal deleter would free memory it does
  // not own.
  level->currentTrack.analysis = std::shared_ptr<const analysis::BandAnalysisData>(&all, [](auto*) {});
  level->currentTrack.avgMagnitude = loudness.avg;
  level->currentTrack.minMagnitude = loudness.min;
  level->currentTrack.maxMagnitude = loudness.max;
  CustomTrackInfo record;
  record.avgMagnitude = loudness.avg;
  record.minMagnitude = loudness.min;
  record.maxMagnitude = loudness.max;
  record.imagePath = imagePath;
  record.songSource = songSource;
  record.trackName = name;
  record.bpm = tempo;
  record.length = level->currentTrack.clip ? level->currentTrack.clip->length() : 0;
  if (!level->mp3Path.empty()) record.songPath = level->mp3Path;
  // SaveTrackInfo stands first in the test below, so the description is written even when the
  // picture failed.
  if (!level->useDefaultTrack) {
    // A track that cannot be stored is still played; the player is told it was not kept.
    if (!SaveTrackInfo(record) || !saved) {
      ShowNotice(platform::Localization::Get("custom_not_saved") + (pictureError.empty() ? "" : ": " + pictureError));
    }
    LoadSavedTracks();
  }
  if (loadingOverlay) loadingOverlay->SetActive(false);
  SetButtonsUsable(true);
  // From now on the track counts as chosen, so the next Start shows it without analysing again.
  level->useDefaultTrack = false;
  Log::Info("Custom track ready: " + level->customTrackName + " at " + platform::FormatXmlFloat(tempo) + " bpm");
}

bool CustomTrackScreen::SaveTrackInfo(const CustomTrackInfo& record) {
  std::string error;
  if (CustomTrackStore::Save(record, &error)) return true;
  ShowNotice(platform::Localization::Get("custom_not_saved") + ": " + error);
  return false;
}

void CustomTrackScreen::LoadSavedTracks() {
  // The error_code overload reports failure instead of throwing; without a folder the current list
  // stays.
  std::error_code ec;
  if (!fs::is_directory(CustomTrackStore::Folder(), ec)) return;
  tracks = CustomTrackStore::LoadAll();
  if (savedTracks) savedTracks->ShowTracks(tracks);
}

// Alternates doubling and halving: 90 becomes 180, then 90 again. tempoDoubling tells what this
// press does, so the new caption names the opposite. Only currentTrack changes; the stored
// description keeps the analysed tempo.
void CustomTrackScreen::OnTempoButton() {
  MenuAudio::Click();
  LevelManager* level = LevelManager::Instance;
  if (!level) return;
  level->currentTrack.bpm *= tempoDoubling ? 2.0f : 0.5f;
  if (tempoButton) tempoButton->text = tempoDoubling ? "make :2" : "make x2";
  ShowTempo();
  tempoDoubling = !tempoDoubling;
  Log::Info("Tempo now " + platform::FormatXmlFloat(level->currentTrack.bpm) + " bpm");
}

// Copies what the screen shows into LevelManager and then hands a pick to FrontEnd. The difficulty
// has to be taken from the selector first, since the enemy set, the front end's memory and the
// pick all depend on it.
void CustomTrackScreen::OnPlayButton() {
  MenuAudio::Click();
  LevelManager* level = LevelManager::Instance;
  // While loading or analysing, path, clip and tempo may belong to different songs.
  if (!level || loadingSong() || analysing_) return;
  if (runOverlay) runOverlay->SetActive(true);
  level->levelName = nameLabel ? nameLabel->text : level->customTrackName;
  TruncateTrackName();
  if (scroll) level->customScreenScroll = scroll->horizontalNormalizedPosition();
  level->customMode = true;
  level->tournamentMode = false;
  level->expReward = 0;
  if (difficultySelector) level->difficulty = difficultySelector->difficulty;
  const bool hard = level->difficulty == Difficulty::Hard || level->difficulty == Difficulty::Terror;
  level->enemySetPath = hard ? enemySetPathHard : enemySetPath;
  level->chunkSetPath = chunkSetPath;
  FrontEnd::memory().difficulty = level->difficulty;
  FrontEndPick pick{0, level->mp3Path, level->difficulty, {}, nullptr, nullptr, {}, nullptr};
  pick.custom.fromCustomScreen = true;
  pick.custom.bpm = level->currentTrack.bpm;
  // No file means the default track, which is named by its song script instead.
  if (level->mp3Path.empty()) pick.custom.builtinSong = defaultSongName;
  pick.waveform = level->currentTrack.waveform;
  Log::Info("Playing the custom track " + level->levelName + " at " + platform::FormatXmlFloat(pick.custom.bpm) +
            " bpm on " + DifficultyName(level->difficulty));
  FrontEnd::Choose(gameObject().engine(), pick);
}

void CustomTrackScreen::OnLoadedTracksButton() {
  MenuAudio::Click();
  if (!savedTracks) return;
  savedTracks->gameObject().SetActive(true);
  if (!savedTracks->entries.empty()) {
    if (auto* ui = platform::UiInput::Current()) ui->SetSelected(savedTracks->entries.front());
  }
}

void CustomTrackScreen::OpenSongFile() {
  MenuAudio::Click();
  if (FileBrowser::Current()) return;
  FileBrowser::Open(gameObject().engine(), [this](const std::string& path) {
    if (FileBrowser* open = FileBrowser::Current()) open->Close();
    LoadSongFile(path);
  });
}

// Shared entry for the browser, dropped files and saved tracks. It returns at once; Update picks
// up the result, and decodingPath_ keeps the path for the track name and the error text.
void CustomTrackScreen::LoadSongFile(const std::string& path) {
  if (loadingSong() || analysing_) {
    Log::Warning("A song is being loaded already; " + path + " waits for another try");
    return;
  }
  ShowNotice({});
  SetButtonsUsable(false);
  decodingPath_ = path;
  ShowLoading(platform::Localization::Get("custom_decoding") + " " + fs::path(path).filename().string());
  Log::Info("Decoding " + path);
  // The task works on a copy of path and returns clip and error together, so it touches no member
  // from the other thread. std::launch::async is needed: a deferred task would never become ready
  // for Update's zero wait.
  decoding_ = std::async(std::launch::async, [path] {
    std::string error;
    auto clip = DecodeSong(path, &error);
    return std::make_pair(std::move(clip), std::move(error));
  });
}

// True means that the file exists and was passed to LoadSongFile, not that it was decoded. The
// record's figures are not reused: tempo and loudness come from the analysis or its cache again.
bool CustomTrackScreen::LoadSavedTrack(const CustomTrackInfo& record) {
  std::error_code ec;
  // Tested in this order because the later parts dereference the optional; with ec, a failed
  // look-up counts as no file.
  if (!record.songPath || record.songPath->empty() || !fs::is_regular_file(*record.songPath, ec)) {
    Log::Warning("The song of the saved track " + record.trackName.value_or("") + " is gone" +
                 (record.songPath ? ": " + *record.songPath : std::string()));
    return false;
  }
  LoadSongFile(*record.songPath);
  return true;
}

void CustomTrackScreen::Update() {
  LevelManager* level = LevelManager::Instance;
  // A song file dropped onto the window is taken as if picked in the browser.
  for (const std::string& path : gameObject().engine().input().droppedFiles()) {
    Log::Info("Song file dropped: " + path);
    if (FileBrowser* open = FileBrowser::Current()) open->Close();
    LoadSongFile(path);
    // Only the first file of a drop is taken; loads do not queue.
    break;
  }
  if (decoding_.valid()) {
    // With t as this time, the fill is 0.9 * (1 - 1 / (1 + t)): 0.45 after 1 second, 0.81 after 9,
    // approaching 0.9.
    loadingTime_ += gameObject().engine().unscaledDeltaTime;
    // Decoding gives no count of its own: the bar runs towards its end and waits there.
    if (loadingBar) loadingBar->fillAmount = 0.9f * (1.0f - 1.0f / (1.0f + loadingTime_));
    // A wait of zero only asks for the state, so the frame is not held up.
    if (decoding_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      auto [clip, error] = decoding_.get();
      if (!clip || !level) {
        FinishSongFailure(error.empty() ? "Cannot read " + decodingPath_ : error);
        return;
      }
      // Cleared before OnSongLoaded, which reads it to switch the cache on, and OnAnalysisDone,
      // which reads it to decide on storing the track.
      level->useDefaultTrack = false;
      // The name is the file name without folder and last extension: /music/My Song.mp3 gives My
      // Song.
      level->customTrackName = fs::path(decodingPath_).stem().string();
      level->mp3Path = decodingPath_;
      if (nameLabel) nameLabel->text = level->customTrackName;
      TruncateTrackName();
      OnSongLoaded(clip);
    }
  } else if (analysing_ && analyzer && loadingBar && analyzer->totalFrames() > 0) {
    // The division is made in float, and the test above keeps the divisor above 0.
    loadingBar->fillAmount =
        static_cast<float>(analyzer->workerProgress()) / static_cast<float>(analyzer->totalFrames());
  }
}

// ---- the scene

namespace {

using menu::Put;

Label* Text(Engine& engine, const std::string& name, GameObject* parent, platform::Rect r, int size) {
  auto* label = Put<Label>(engine, name, parent, r, "", size);
  label->style.wrap = true;
  return label;
}

Button* MenuButton(Engine& engine, const std::string& name, GameObject* parent, platform::Rect r, const char* key) {
  auto* button = Put<Button>(engine, name, parent, r);
  menu::MenuColors(*button);
  if (key) platform::LocalizedText::Bind(button->gameObject(), key);
  return button;
}

void Build(Engine& engine) {
  FrontEnd::EnsurePersistent(engine);
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<platform::Camera>();
  camera->backgroundColor = {0.09f, 0.1f, 0.2f, 1};
  GameObject* root = engine.CreateObject("CustomTrack");
  auto* screen = root->AddComponent<CustomTrackScreen>();
  const auto list = BuiltinLevelList::Load();
  if (list) {
    const BuiltinLevel& custom = list->customTrack;
    screen->defaultSongName = custom.song;
    screen->defaultTrack.bpm = custom.bpm;
    screen->enemySetPath = custom.enemySetFile;
    screen->enemySetPathHard = custom.enemySetFileHard;
    screen->chunkSetPath = custom.chunkSetFile;
  }

  auto* title = Text(engine, "title", root, {120, 50, 1200, 90}, 64);
  platform::LocalizedText::Bind(title->gameObject(), "custom_title");
  screen->nameLabel = Text(engine, "track_name", root, {120, 160, 1300, 70}, 52);
  screen->tempoLabel = Text(engine, "tempo", root, {120, 236, 500, 56}, 40);
  screen->tempoLabel->color = {0.8f, 0.78f, 0.95f, 1};
  auto* tempo = screen->tempoButton = MenuButton(engine, "tempo_button", root, {640, 232, 240, 64}, nullptr);
  tempo->text = "make x2";
  tempo->onClick.Add([screen] { screen->OnTempoButton(); });

  // The waveform in a horizontally scrolling area.
  auto* scroll = screen->scroll = Put<platform::ScrollView>(engine, "waveform_area", root, {120, 320, 1680, 260});
  scroll->horizontal = true;
  scroll->vertical = false;
  scroll->movement = platform::ScrollMovement::Clamped;
  GameObject* content = engine.CreateObject("waveform_content", &scroll->gameObject());
  scroll->content = content;
  scroll->contentSize = {1680, 260};
  auto* wave = content->AddComponent<WaveformImage>();
  wave->rect = {0, 0, 1680, 240};
  wave->barCount = 200;
  wave->barColor = {0.95f, 0.75f, 0.25f, 1};
  wave->background = Put<Image>(engine, "waveform_back", content, {0, 10, 1680, 240});
  wave->fill = Put<Image>(engine, "waveform_fill", content, {0, 10, 1680, 240});
  wave->background->SetEnabled(false);
  wave->fill->SetEnabled(false);
  screen->waveform = wave;

  DifficultySelector* selector = DifficultySelector::Build(engine, root, 120, 610);
  screen->difficultySelector = selector;
  if (LevelManager::Instance) selector->SetDifficulty(LevelManager::Instance->difficulty);

  screen->notice = Text(engine, "notice", root, {1100, 610, 700, 120}, 28);
  screen->notice->color = {1, 0.5f, 0.45f, 1};
  screen->notice->gameObject().SetActive(false);

  auto* back = MenuButton(engine, "back", root, {120, 900, 300, 90}, "list_back");
  back->gameObject().AddComponent<SceneButton>()->sceneName = scenes::kLevelSelection;
  auto* open = MenuButton(engine, "open_song", root, {440, 900, 380, 90}, "custom_open_song");
  open->onClick.Add([screen] { screen->OpenSongFile(); });
  auto* saved = MenuButton(engine, "saved_tracks", root, {840, 900, 380, 90}, "custom_saved_tracks");
  saved->onClick.Add([screen] { screen->OnLoadedTracksButton(); });
  auto* play = MenuButton(engine, "play", root, {1340, 880, 460, 110}, "list_play");
  play->textStyle.fontSize = 48;
  play->onClick.Add([screen] { screen->OnPlayButton(); });
  // Only these two depend on a ready track; SetButtonsUsable leaves back, open and saved alone.
  screen->buttons = {tempo, play};

  const platform::Rect panelArea{1100, 160, 700, 700};
  SavedTrackList* savedList = screen->savedTracks = SavedTrackList::Build(engine, root, panelArea);
  savedList->loadSavedTrack = [screen](const CustomTrackInfo& record) { return screen->LoadSavedTrack(record); };

  // Shown while a song loads and is analysed.
  auto* loading = Put<Image>(engine, "loading", root, {0, 0, 1920, 1080});
  loading->color = {0.04f, 0.04f, 0.1f, 0.85f};
  // Keeps clicks from reaching the buttons below while a song is in work.
  loading->catchesPointer = true;
  // The orders stack the overlay: shade 160, text and bar back 161, bar fill 162; the run overlay
  // starts at 165, above all of these.
  loading->order = 160;
  screen->loadingOverlay = &loading->gameObject();
  screen->loadingLabel = Text(engine, "loading_text", &loading->gameObject(), {360, 440, 1200, 60}, 40);
  screen->loadingLabel->style.hAlign = platform::HAlign::Center;
  screen->loadingLabel->order = 161;
  auto* barBack = Put<Image>(engine, "loading_back", &loading->gameObject(), {460, 530, 1000, 24});
  barBack->color = {0.22f, 0.2f, 0.3f, 1};
  barBack->order = 161;
  screen->loadingBar = Put<Image>(engine, "loading_bar", &loading->gameObject(), {460, 530, 1000, 24});
  screen->loadingBar->color = {0.95f, 0.75f, 0.25f, 1};
  screen->loadingBar->fillMethod = platform::FillMethod::Horizontal;
  screen->loadingBar->order = 162;
  loading->gameObject().SetActive(false);

  // Shown once Play is pressed.
  auto* run = Put<Image>(engine, "run_loading", root, {0, 0, 1920, 1080});
  run->color = {0.04f, 0.04f, 0.1f, 0.9f};
  run->order = 165;
  auto* runText = Text(engine, "run_loading_text", &run->gameObject(), {360, 460, 1200, 60}, 44);
  runText->style.hAlign = platform::HAlign::Center;
  runText->order = 166;
  platform::LocalizedText::Bind(runText->gameObject(), "custom_starting");
  screen->runOverlay = &run->gameObject();
  screen->progressBar = Put<Image>(engine, "run_progress", &run->gameObject(), {460, 540, 1000, 24});
  screen->progressBar->color = {0.95f, 0.75f, 0.25f, 1};
  screen->progressBar->fillMethod = platform::FillMethod::Horizontal;
  screen->progressBar->fillAmount = 0;
  screen->progressBar->order = 166;
  run->gameObject().SetActive(false);

  // Open gets the first focus because play and tempo may be off when the screen appears.
  if (auto* ui = platform::UiInput::Current()) {
    ui->firstSelected = open;
    ui->SetSelected(open);
  }
}

}  // namespace

void CustomTrackScreen::Register(Engine& engine) { engine.RegisterScene(scenes::kMetaGameCustom, Build); }

}  // namespace bb
