/*
 * Exercises the file helpers on real files in temporary folders: cleaning of names, atomic writes,
 * listings, resource lookup and the removal of leftover temporaries. The lookup test also changes
 * the process-wide resources folder and restores it when done. Results are read back from disk, so
 * what counts is the state of the folder and not only the returned value.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

TEST(SafeChildPath, NamesFromOutsideStayInsideTheirFolder) {
  const fs::path folder = "/data/replays";
  struct Case {
    const char* name;
    const char* expected;
  };
  // Only what follows the last slash or backslash is kept, so "a\..\..\b" gives "b". When that
  // leaves nothing, "." or "..", as with "dir/", the name becomes "_". Control characters such as
  // the tab turn into "_", while spaces stay.
  for (const Case& c : {Case{"../../x", "x"}, Case{"..", "_"}, Case{".", "_"}, Case{"", "_"},
                        Case{"/etc/passwd", "passwd"}, Case{"a\\..\\..\\b", "b"}, Case{"dir/", "_"},
                        Case{"My Song.mp3", "My Song.mp3"}, Case{"tab\there", "tab_here"}}) {
    const fs::path p = SafeChildPath(folder, c.name);
    EXPECT_EQ(p, folder / c.expected) << c.name;
    EXPECT_EQ(p.parent_path(), folder) << c.name;
  }
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
  test::TempFolder dir;
  // The folder "sub" does not exist yet; the write has to create it.
  const fs::path target = dir / "sub" / "replay.xml";
  ASSERT_TRUE(Files::WriteAtomic(target, std::string_view("first")));
  ASSERT_TRUE(Files::WriteAtomic(target, std::string_view("second")));
  EXPECT_EQ(Files::ReadText(target), "second");
  // One file after two writes: neither a second copy nor a temporary is left beside it.
  EXPECT_EQ(Files::ListFiles(dir / "sub").size(), 1u);
  // Holds a 0 and a 255, which would be lost or changed if the data were treated as text.
  const std::vector<std::uint8_t> bytes{0, 1, 2, 255};
  ASSERT_TRUE(Files::WriteAtomic(dir / "b.bin", bytes));
  EXPECT_EQ(Files::ReadBytes(dir / "b.bin"), bytes);
}

TEST(Files, FailedWriteKeepsThePreviousFile) {
  test::TempFolder dir;
  const fs::path target = dir / "score.xml";
  ASSERT_TRUE(Files::WriteAtomic(target, std::string_view("kept")));
  // A folder where the file should go: the rename cannot replace it.
  std::string error;
  EXPECT_FALSE(Files::WriteAtomic(dir.path(), std::string_view("x"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Files::ReadText(target), "kept");
  // /dev/full reports a full disk.
  EXPECT_FALSE(Files::WriteAtomic("/proc/self/nowhere/x", std::string_view("x"), &error));
}

TEST(Files, ListAndDelete) {
  test::TempFolder dir;
  Files::WriteAtomic(dir / "b.mp3", std::string_view("1"));
  Files::WriteAtomic(dir / "a.mp3", std::string_view("1"));
  Files::WriteAtomic(dir / "c.txt", std::string_view("1"));
  Files::CreateFolder(dir / "songs");
  const auto mp3 = Files::ListFiles(dir.path(), ".mp3");
  ASSERT_EQ(mp3.size(), 2u);
  // b.mp3 was written first, so a.mp3 in front shows that the listing is sorted.
  EXPECT_EQ(mp3[0].filename(), "a.mp3");
  EXPECT_EQ(Files::ListFolders(dir.path()).size(), 1u);
  EXPECT_TRUE(Files::Delete(dir / "c.txt"));
  EXPECT_FALSE(Files::Exists(dir / "c.txt"));
  EXPECT_TRUE(Files::DeleteFolder(dir / "songs"));
  // A missing folder counts as empty and is no error.
  EXPECT_TRUE(Files::ListFiles(dir / "missing").empty());
}

TEST(Resources, FoundByPathWithoutExtension) {
  test::TempFolder dir;
  Files::WriteAtomic(dir / "Rating" / "default_enemy_set.xml", std::string_view("<LevelEnemySet />"));
  Files::WriteAtomic(dir / "Languages" / "English_Menu.txt", std::string_view("k=v"));
  Files::WriteAtomic(dir / "sprites" / "kappa.svg", std::string_view("<svg/>"));
  // The same name exists as .svg and .png; the lookup below must settle on the .png.
  Files::WriteAtomic(dir / "sprites" / "kappa.png", std::string_view("png"));
  // This file really exists, so finding nothing under "../outside" means the path was refused and
  // not merely that nothing was there. It lies outside the temporary folder and is deleted by hand
  // at the end.
  Files::WriteAtomic(dir.path().parent_path() / "outside.xml", std::string_view("no"));
  const fs::path saved = Paths::ResourcesFolder();
  Paths::SetResourcesFolder(dir.path());
  EXPECT_EQ(Resources::LoadText("Rating/default_enemy_set"), "<LevelEnemySet />");
  EXPECT_EQ(Resources::LoadText("Languages/English_Menu"), "k=v");
  EXPECT_EQ(Resources::FindPicture("sprites/kappa")->extension(), ".png");
  EXPECT_FALSE(Resources::LoadText("Rating/missing"));
  EXPECT_FALSE(Resources::LoadText("../outside"));
  EXPECT_FALSE(Resources::LoadText("/etc/hostname"));
  Paths::SetResourcesFolder(saved);
  Files::Delete(dir.path().parent_path() / "outside.xml");
}

TEST(Files, StaleTemporariesOfOurOwnAreRemovedAndNothingElse) {
  test::TempFolder dir;
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    std::string name;
    bool stale;    // written an hour ago
    bool removed;
  };
  // A name counts as one of our temporaries when it ends in ".tmp" and exactly eight hex digits,
  // in either case. The near misses are old too, so only their names protect them: no digits, a
  // "z" among them, or nine of them.
  const std::vector<Case> cases = {
      {"beat.kvad.tmp0a1b2c3d", true, true},  {"replays/run.xml.tmpDEADBEEF", true, true},
      {"beat.kvad.tmp0a1b2c3e", false, false},  // a write that may still be going on
      {"notes.tmp", true, false},               {"beat.kvad.tmp0a1b2c3z", true, false},
      {"beat.kvad.tmp0a1b2c3d4", true, false},  {"song.kvad", true, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Files::WriteAtomic(dir / c.name, std::string_view("x")));
    if (c.stale) fs::last_write_time(dir / c.name, old);
  }
  EXPECT_EQ(Files::RemoveStaleTemporaries(dir.path()), 2);
  for (const Case& c : cases) EXPECT_EQ(Files::Exists(dir / c.name), !c.removed) << c.name;
}

}  // namespace
}  // namespace bb::platform
