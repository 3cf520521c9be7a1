/*
 * Checks the language files and the code that reads them: which languages exist, how a switch
 * picks one, how a key becomes text, and how labels and the start scene follow. Localization, the
 * resources folder, the prefs and the reported locale are static state, so the fixture sets them
 * up and restores them around each test. Tests that never call UseFiles read the game's own data;
 * the others read small files written to a temporary folder. Whenever the folder or its files
 * change, Configure has to run before the next switch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/label.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/system_info.h"
#include "shell/init.h"
#include "platform/localization.h"
#include "shell/region_lookup.h"
#include "platform/localized_text.h"
#include "support/temp_folder.h"

namespace bb {
namespace {

using platform::LogCapture;

// Points the resources at the game's own data, or at a folder a test fills.
class LocalizationTest : public testing::Test {
 protected:
  // Configure comes after the folder is set, so that it works on the new folder. UseFiles keeps
  // the same order.
  void SetUp() override {
    saved_ = platform::Paths::ResourcesFolder();
    platform::Paths::SetResourcesFolder(std::filesystem::path(BB_SOURCE_DIR) / "data");
    ExampleVi::keepLog = true;  // the start scene would switch the log off in a release build
    platform::Log::SetStderr(false);
    platform::Localization::Configure();
  }
  // Switching stores the language in the prefs and one test reports a locale; either could steer
  // the choice of language in a later test.
  void TearDown() override {
    platform::Paths::SetResourcesFolder(saved_);
    platform::Prefs::DeleteAll();
    platform::SystemInfo::ReportPreferredLocale("");
    platform::Log::SetStderr(true);
    platform::Localization::Configure();
  }
  // Resources of only the given language files.
  void UseFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    // Nothing is cleared first: files from an earlier call in the same test stay, and a new call
    // adds to them or overwrites them.
    for (const auto& [name, text] : files) platform::Files::WriteAtomic(own_.path() / "Languages" / name, text);
    platform::Paths::SetResourcesFolder(own_.path());
    platform::Localization::Configure();
  }
  // Wraps the entries in the header and root element of a well-formed file. Tests that need a
  // broken file write the whole text themselves.
  static std::string File(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n" + entries + "\n</language>\n";
  }

  std::filesystem::path saved_;
  // GoogleTest builds a new fixture object for each test, so files written here are not shared
  // between tests.
  test::TempFolder own_{"bb-lang"};
};

TEST_F(LocalizationTest, EveryLanguageFileHoldsTheKeysOfEnglish) {
  const auto english = platform::Localization::FileKeys("EN", platform::Localization::kDefaultSheet);
  ASSERT_TRUE(english);
  ASSERT_GT(english->size(), 50u);
  const std::set<std::string> englishKeys(english->begin(), english->end());
  // The set drops duplicates, so its size falls below the list's when a key occurs twice.
  EXPECT_EQ(englishKeys.size(), english->size()) << "EN lists a key twice";
  for (const std::string& code : platform::Localization::Languages()) {
    const auto keys = platform::Localization::FileKeys(code, platform::Localization::kDefaultSheet);
    ASSERT_TRUE(keys) << code << " has no readable file";
    const std::set<std::string> have(keys->begin(), keys->end());
    std::vector<std::string> missing, extra;
    // set_difference needs sorted input, which is why both key lists are copied into sets first.
    std::set_difference(englishKeys.begin(), englishKeys.end(), have.begin(), have.end(), std::back_inserter(missing));
    std::set_difference(have.begin(), have.end(), englishKeys.begin(), englishKeys.end(), std::back_inserter(extra));
    std::string list;
    for (const auto& k : missing) list += " " + k;
    EXPECT_TRUE(missing.empty()) << code << " lacks:" << list;
    EXPECT_TRUE(extra.empty()) << code << " has " << extra.size() << " keys that EN does not";
  }
  EXPECT_EQ(platform::Localization::AvailableLanguages(), platform::Localization::Languages());
}

// Each language is written out, not left in English, and no text is empty or a marker.
TEST_F(LocalizationTest, EveryLanguageIsWrittenInItsOwnWords) {
  // Get answers in the active language, so the English texts are collected before the loop
  // switches away. english[i] belongs to keys[i].
  ASSERT_TRUE(platform::Localization::SwitchLanguage("EN"));
  const auto keys = *platform::Localization::FileKeys("EN", platform::Localization::kDefaultSheet);
  std::vector<std::string> english;
  for (const auto& key : keys) english.push_back(platform::Localization::Get(key));
  for (const std::string& code : platform::Localization::Languages()) {
    ASSERT_TRUE(platform::Localization::SwitchLanguage(code));
    size_t same = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string text = platform::Localization::Get(keys[i]);
      EXPECT_FALSE(text.empty()) << code << " " << keys[i];
      // "#!#" frames a key that has no text, so a failed lookup is caught here along with
      // unfinished translations.
      for (const char* marker : {"#!#", "TODO", "FIXME", "[MT]", "???"}) {
        EXPECT_EQ(text.find(marker), std::string::npos) << code << " " << keys[i] << ": " << text;
      }
      same += text == english[i];
    }
    if (code != "EN") {
      // Fewer than one text in five may equal the English one: with 100 keys, 19 pass and 20 fail.
      EXPECT_LT(same * 5, keys.size()) << code << " keeps " << same << " English texts";
    }
  }
}

TEST_F(LocalizationTest, SystemLanguageToCode) {
  struct Case {
    const char* locale;
    const char* code;
  };
  // Region and encoding do not change the code, and locales outside the supported languages, such
  // as pt, ja and C, give EN.
  for (const Case& c : {Case{"zh_TW.UTF-8", "ZH"}, Case{"zh_CN", "ZH"}, Case{"zh", "ZH"}, Case{"pt_BR.UTF-8", "EN"},
                        Case{"fr_CA", "FR"}, Case{"de_AT", "DE"}, Case{"it_IT", "IT"}, Case{"ru_RU.UTF-8", "RU"},
                        Case{"es_MX", "ES"}, Case{"ja_JP", "EN"}, Case{"C", "EN"}}) {
    EXPECT_EQ(Init::LanguageCode(platform::SystemInfo::LanguageOfLocale(c.locale)), c.code) << c.locale;
  }
}

TEST_F(LocalizationTest, MissingKeyIsFramedAndMissingSheetIsEmptyWithOneError) {
  ASSERT_TRUE(platform::Localization::SwitchLanguage("EN"));
  EXPECT_EQ(platform::Localization::Get("no_such_key"), "#!#no_such_key#!#");
  EXPECT_FALSE(platform::Localization::HasKey("no_such_key"));
  EXPECT_TRUE(platform::Localization::HasKey("level_locked"));
  // Capture starts after the lookups above, so the count of one covers the missing sheet alone.
  LogCapture log;
  EXPECT_EQ(platform::Localization::Get("level_locked", "Tournament"), "");
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("The sheet with title \"Tournament\" does not exist!"));
  EXPECT_FALSE(platform::Localization::HasKey("level_locked", "Tournament"));
}

TEST_F(LocalizationTest, EntryTextIsTrimmedThenLineBreaksThenEntitiesOnePassEach) {
  UseFiles({{"EN_Main.xml", File(R"(<entry name="two">  first\nsecond
  </entry>
<entry name="amp">&amp;lt;</entry>
<entry name="all">&apos;a&apos; &quot;b&quot; &gt; &lt; &amp;</entry>
<entry name="twice">old</entry>
<entry name="twice">new</entry>)")}});
  // In the raw string, \n is a backslash and an n, which becomes a line break, while the real line
  // end and spaces after "second" are trimmed away.
  ASSERT_TRUE(platform::Localization::SwitchLanguage("EN"));
  EXPECT_EQ(platform::Localization::Get("two"), "first\nsecond");
  // "&amp;lt;" is decoded once to "&lt;"; decoding that result again would wrongly give "<".
  EXPECT_EQ(platform::Localization::Get("amp"), "&lt;");
  EXPECT_EQ(platform::Localization::Get("all"), "'a' \"b\" > < &");
  // When a name occurs twice in a file, the later entry wins.
  EXPECT_EQ(platform::Localization::Get("twice"), "new");
}

TEST_F(LocalizationTest, SwitchToALanguageWithoutAFileKeepsTheActiveOne) {
  UseFiles({{"EN_Main.xml", File(R"(<entry name="hello">Hello</entry>)")},
            {"DE_Main.xml", File(R"(<entry name="hello">Hallo</entry>)")}});
  EXPECT_EQ(platform::Localization::AvailableLanguages(), (std::vector<std::string>{"EN", "DE"}));
  // A lower-case code is accepted, and the upper-case form is what gets stored.
  ASSERT_TRUE(platform::Localization::SwitchLanguage("de"));
  EXPECT_EQ(platform::Prefs::GetString(platform::Localization::kLastLanguageKey), "DE");
  LogCapture log;
  // FR is a known language with no file here, so the switch fails and must leave the active
  // language, its texts and the stored code as they were.
  EXPECT_FALSE(platform::Localization::SwitchLanguage("FR"));
  EXPECT_TRUE(log.Contains("Could not switch from language DE to FR"));
  EXPECT_EQ(platform::Localization::CurrentLanguage(), "DE");
  EXPECT_EQ(platform::Localization::Get("hello"), "Hallo");
  EXPECT_EQ(platform::Prefs::GetString(platform::Localization::kLastLanguageKey), "DE");
}

TEST_F(LocalizationTest, FirstSwitchFallsBackToTheFirstAvailableLanguage) {
  UseFiles({{"RU_Main.xml", File(R"(<entry name="hello">Привет</entry>)")}});
  LogCapture log;
  // False means the requested language was not reached, even though RU is now active and usable.
  EXPECT_FALSE(platform::Localization::SwitchLanguage("IT"));
  EXPECT_EQ(platform::Localization::CurrentLanguage(), "RU");
  EXPECT_TRUE(log.Contains("Switched to RU instead"));
  EXPECT_EQ(platform::Localization::Get("hello"), "Привет");
}

TEST_F(LocalizationTest, UnknownCodesAndNoFilesAtAll) {
  UseFiles({{"EN_Main.xml", File(R"(<entry name="hello">Hello</entry>)")}});
  {
    LogCapture log;
    // Unlike a known language without a file, an unknown code still returns true, with EN active
    // and the error visible just in the log.
    EXPECT_TRUE(platform::Localization::SwitchLanguage("PT"));
    EXPECT_TRUE(log.Contains("ERORR: There is no language: [PT]"));
    EXPECT_EQ(platform::Localization::CurrentLanguage(), "EN");
  }
  UseFiles({});
  // UseFiles with an empty list removes nothing, so the English file from above has to be deleted
  // and Configure run again.
  platform::Files::Delete(own_.path() / "Languages" / "EN_Main.xml");
  platform::Localization::Configure();
  LogCapture log;
  EXPECT_FALSE(platform::Localization::SwitchLanguage("FR"));
  EXPECT_TRUE(log.Contains("Please verify that you have the file: Resources/Languages/FR"));
  // EN was active earlier in this test; the empty name shows that Configure forgets the active
  // language.
  EXPECT_EQ(platform::Localization::CurrentLanguage(), "");
  platform::Localization::Configure({});
  EXPECT_TRUE(platform::Localization::AvailableLanguages().empty());
}

TEST_F(LocalizationTest, AFileThatIsNotXmlOrHoldsADtdGivesNoTexts) {
  // The first file lacks its closing root tag. The second is refused for its DTD, so the entity is
  // never expanded to "boom".
  UseFiles({{"EN_Main.xml", "<language><entry name=\"a\">A</entry>"},
            {"FR_Main.xml", "<!DOCTYPE x [<!ENTITY e \"boom\">]><language><entry name=\"a\">&e;</entry></language>"}});
  for (const char* code : {"EN", "FR"}) {
    LogCapture log;
    // The switch succeeds because the file exists; the unreadable content shows up in the log and
    // as framed keys.
    ASSERT_TRUE(platform::Localization::SwitchLanguage(code));
    EXPECT_TRUE(log.Contains("Cannot read the language file Languages/" + std::string(code) + "_Main")) << code;
    EXPECT_EQ(platform::Localization::Get("a"), "#!#a#!#");
  }
}

TEST_F(LocalizationTest, SwitchTellsLocalizedTextsInChildObjects) {
  platform::Engine engine(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0));
  ASSERT_TRUE(platform::Localization::SwitchLanguage("EN"));
  platform::GameObject* panel = engine.CreateObject("panel");
  // The text sits on a child of panel, so the switch has to reach below the top-level objects.
  platform::GameObject* caption = engine.CreateObject("caption", panel);
  auto* label = caption->AddComponent<platform::Label>();
  // The " 3" is kept apart from the translated word, so it survives the switch from "Level 3" to
  // "Уровень 3".
  platform::LocalizedText::Bind(*caption, "level_rank", "", " 3");
  EXPECT_EQ(label->text, "Level 3");
  ASSERT_TRUE(platform::Localization::SwitchLanguage("RU"));
  EXPECT_EQ(label->text, "Уровень 3");
}

// The start scene picks the language and opens the menu; a language picked in
// the settings wins over the desktop's.
TEST_F(LocalizationTest, StartSceneFollowsTheDesktopThenTheSettings) {
  platform::Engine engine(std::make_unique<platform::HeadlessBackend>(1.0 / 60.0));
  // Starts at 60 so that the 30 checked below must have been set by the start scene.
  engine.targetFrameRate = 60;
  engine.RegisterScene("Menu", [](platform::Engine&) {});
  Init::Register(engine, "Menu");
  platform::SystemInfo::ReportPreferredLocale("zh_TW");
  engine.LoadScene(Init::kSceneName);
  // Loading takes effect as frames are stepped; two are enough to run the start scene and arrive
  // in the menu.
  engine.StepFrames(2);
  EXPECT_EQ(engine.activeScene(), "Menu");
  EXPECT_EQ(platform::Localization::CurrentLanguage(), "ZH");
  EXPECT_EQ(engine.targetFrameRate, 30);
  // The locale still says zh_TW and ZH is active, so ES can come just from this stored choice.
  platform::Prefs::SetString(platform::Localization::kChosenLanguageKey, "ES");
  engine.LoadScene(Init::kSceneName);
  engine.StepFrames(2);
  EXPECT_EQ(platform::Localization::CurrentLanguage(), "ES");
}

}  // namespace
}  // namespace bb
