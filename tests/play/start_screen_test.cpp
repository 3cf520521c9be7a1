// The start screen: a level button starts that level at the chosen
// difficulty; the song field starts a custom run only with a file that exists.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine.h"
#include "platform/label.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "play/start_screen.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

// Finds an object by name and returns its component, or null when there is no such object. Tests
// assert the pointers they go on to use where a missing part would otherwise crash them.
template <class T>
T* Part(platform::Engine& engine, const char* name) {
  platform::GameObject* object = engine.Find(name);
  return object ? object->GetComponent<T>() : nullptr;
}

TEST(StartScreen, ALevelButtonOrAnExistingSongMakesTheChoice) {
  platform::Engine engine;
  StartScreen::Register(engine);
  engine.LoadScene(StartScreen::kName);
  // A frame of zero length lets the new scene start up without any game time passing.
  engine.StepWithDelta(0);
  auto* difficulty = Part<platform::Dropdown>(engine, "difficulty");
  auto* level3 = Part<platform::Button>(engine, "level3");
  ASSERT_TRUE(difficulty && level3);
  EXPECT_EQ(difficulty->captionText(), "Normal");
  // The dropdown takes an index, and index 2 is Hard, as the choice shows below.
  difficulty->SetValue(2);
  // Calls the button's handlers directly, so no pointer position or layout is involved.
  level3->onClick.Invoke();
  ASSERT_TRUE(StartScreen::Choice());
  EXPECT_EQ(StartScreen::Choice()->level, 3);
  EXPECT_EQ(StartScreen::Choice()->difficulty, Difficulty::Hard);

  engine.LoadScene(StartScreen::kName);
  engine.StepWithDelta(0);
  EXPECT_FALSE(StartScreen::Choice()) << "a new screen forgets the last choice";
  EXPECT_EQ(Part<platform::Dropdown>(engine, "difficulty")->captionText(), "Hard") << "but keeps its difficulty";
  auto* path = Part<platform::InputField>(engine, "song_path");
  auto* play = Part<platform::Button>(engine, "play_song");
  ASSERT_TRUE(path && play);
  test::TempFolder folder{"start"};
  path->SetText((folder / "missing.mp3").string());
  play->onClick.Invoke();
  EXPECT_FALSE(StartScreen::Choice());
  EXPECT_EQ(Part<platform::Label>(engine, "problem")->text, "There is no such file");
  // One byte is enough because the screen checks that the file exists, not that it can be decoded.
  // The temporary stream closes at the end of this statement, before the click.
  std::ofstream(folder / "song.mp3") << "x";
  path->SetText((folder / "song.mp3").string());
  play->onClick.Invoke();
  ASSERT_TRUE(StartScreen::Choice());
  // Level 0 marks a custom song, which is then identified by its path.
  EXPECT_EQ(StartScreen::Choice()->level, 0);
  EXPECT_EQ(StartScreen::Choice()->songPath, (folder / "song.mp3").string());
}

TEST(StartScreen, ASongThatCouldNotBePlayedComesBackWithItsReasonOnce) {
  platform::Engine engine;
  StartScreen::Register(engine);
  // Set before the scene loads, since the new screen takes over the message and the path as it is
  // built.
  StartScreen::SetProblem("Cannot decode /music/x.mp3: no MP3 audio found", "/music/x.mp3");
  engine.LoadScene(StartScreen::kName);
  engine.StepWithDelta(0);
  EXPECT_EQ(Part<platform::Label>(engine, "problem")->text, "Cannot decode /music/x.mp3: no MP3 audio found");
  EXPECT_EQ(Part<platform::InputField>(engine, "song_path")->text(), "/music/x.mp3");
  // The second load shows that both were used up by the first: an old problem must not reappear on
  // a later visit.
  engine.LoadScene(StartScreen::kName);
  engine.StepWithDelta(0);
  EXPECT_EQ(Part<platform::Label>(engine, "problem")->text, "");
  EXPECT_EQ(Part<platform::InputField>(engine, "song_path")->text(), "");
}

}  // namespace
}  // namespace bb
