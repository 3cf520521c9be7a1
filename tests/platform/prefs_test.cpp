#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "platform/log.h"
#include "platform/prefs.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Prefs::Open(file())); }
  void TearDown() override { Prefs::Close(); }
  std::filesystem::path file() const { return dir_ / "prefs.db"; }
  test::TempFolder dir_{"bb-prefs"};
};

TEST_F(PrefsTest, TypedValuesSurviveARestart) {
  Prefs::SetInt("InputDelay", 80);
  Prefs::SetFloat("MusicVolume", 0.75f);
  Prefs::SetString("leftKey", "LeftArrow");
  Prefs::SetString("quote'key; DROP TABLE prefs; --", "it's \"fine\"");  // bound, never spliced
  Prefs::SetInt("gone", 1);
  Prefs::DeleteKey("gone");
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("InputDelay"), 80);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume"), 0.75f);
  EXPECT_EQ(Prefs::GetString("leftKey"), "LeftArrow");
  EXPECT_EQ(Prefs::GetString("quote'key; DROP TABLE prefs; --"), "it's \"fine\"");
  EXPECT_FALSE(Prefs::HasKey("gone"));
  // Defaults for a missing key and for a key of another type.
  EXPECT_EQ(Prefs::GetInt("missing", 5), 5);
  EXPECT_EQ(Prefs::GetInt("leftKey", -1), -1);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("InputDelay", 2.5f), 2.5f);
  Prefs::DeleteAll();
  EXPECT_FALSE(Prefs::HasKey("InputDelay"));
}

// The child saves and reports through a pipe; the parent kills it with
// SIGKILL straight after and opens the store again.
TEST_F(PrefsTest, KillRightAfterSaveLosesNothing) {
  Prefs::Close();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    if (!Prefs::Open(file())) _exit(3);
    Prefs::SetInt("PLAYER_EXP", 1234);
    Prefs::SetString("techSTR", "saved");
    Prefs::Save();
    const char ok = 'k';
    if (write(fds[1], &ok, 1) != 1) _exit(4);
    for (;;) pause();
  }
  close(fds[1]);
  char got = 0;
  ASSERT_EQ(read(fds[0], &got, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("PLAYER_EXP"), 1234);
  EXPECT_EQ(Prefs::GetString("techSTR"), "saved");
}

// A child rewrites one large value as fast as it can and is killed at an
// arbitrary moment: what is read afterwards is one whole value, never a mix.
TEST_F(PrefsTest, KillDuringWritesLeavesAWholeValue) {
  Prefs::SetString("table", std::string(200000, 'a'));
  Prefs::Close();
  for (int round = 0; round < 3; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      if (!Prefs::Open(file())) _exit(3);
      const char started = 's';
      if (write(fds[1], &started, 1) != 1) _exit(4);
      for (int i = 0;; ++i) Prefs::SetString("table", std::string(200000, static_cast<char>('b' + i % 20)));
    }
    close(fds[1]);
    char got = 0;
    ASSERT_EQ(read(fds[0], &got, 1), 1);
    usleep(20000 + round * 15000);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(Prefs::Open(file()));
    const std::string v = Prefs::GetString("table");
    ASSERT_EQ(v.size(), 200000u);
    EXPECT_EQ(v.find_first_not_of(v[0]), std::string::npos);
    Prefs::Close();
  }
}

TEST_F(PrefsTest, StoredNumbersOutsideTheirTypeSaturateAndTextsAreMadeStorable) {
  Prefs::Close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
  // What an editor (or another build) may leave: a 64-bit experience, a float
  // beyond the float range, and a score table with a NUL and a stray byte.
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO prefs VALUES('PLAYER_EXP', 0, 99999999999), ('low', 0, -99999999999),"
                         "('MusicVolume', 1, 1e300), ('name', 2, CAST(X'41004280' AS TEXT))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("PLAYER_EXP"), std::numeric_limits<int>::max());
  EXPECT_EQ(Prefs::GetInt("low"), std::numeric_limits<int>::min());
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MusicVolume", 0.5f), 0.5f);  // refused: reads as absent
  EXPECT_EQ(Prefs::GetString("name"), "AB\xEF\xBF\xBD");
  Prefs::SetString("typed", std::string("x\0y\xC3", 4));
  EXPECT_EQ(Prefs::GetString("typed"), "xy\xEF\xBF\xBD");
}

TEST_F(PrefsTest, AWriteThatFailsIsKeptAndWrittenAtTheNextChance) {
  Prefs::SetInt("PLAYER_EXP", 100);
  // Another process holds the database: the write fails after the busy wait.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    Prefs::SetInt("PLAYER_EXP", 250);
    EXPECT_TRUE(log.Contains("Settings store: write"));
  }
  EXPECT_EQ(Prefs::PendingWrites(), 1u);
  EXPECT_EQ(Prefs::GetInt("PLAYER_EXP"), 250);  // the session goes on with it
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  Prefs::SetInt("MusicVolume", 3);  // the next write takes the kept one along
  EXPECT_EQ(Prefs::PendingWrites(), 0u);
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("PLAYER_EXP"), 250);
  EXPECT_EQ(Prefs::GetInt("MusicVolume"), 3);
}

// Sets or clears the immutable flag, which holds even for root (the tests may run as root).
bool SetImmutable(const std::filesystem::path& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return ok;
}

TEST_F(PrefsTest, AReadOnlyDataFolderIsReadAndSaysOnceThatChangesAreNotKept) {
  Prefs::SetInt("InputDelay", 80);
  Prefs::SetString("leftKey", "A");
  Prefs::Close();
  const auto folder = file().parent_path();
  bool locked = true;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) locked = locked && SetImmutable(entry.path(), true);
  locked = locked && SetImmutable(folder, true);
  if (!locked) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) SetImmutable(entry.path(), false);
    SetImmutable(folder, false);
    GTEST_SKIP() << "this file system or user cannot make a folder read-only for the test";
  }
  {
    LogCapture log;
    EXPECT_TRUE(Prefs::Open(file()));
    EXPECT_EQ(log.Count("changes will not be kept"), 1u);
    EXPECT_TRUE(Prefs::IsReadOnly());
    EXPECT_EQ(Prefs::GetInt("InputDelay"), 80);
    EXPECT_EQ(Prefs::GetString("leftKey"), "A");
    Prefs::SetInt("InputDelay", 90);
    Prefs::Save();
    EXPECT_EQ(Prefs::GetInt("InputDelay"), 90);
    EXPECT_EQ(Prefs::PendingWrites(), 1u);
    EXPECT_EQ(log.Count("changes will not be kept"), 1u);
    Prefs::Close();
  }
  SetImmutable(folder, false);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) SetImmutable(entry.path(), false);
  ASSERT_TRUE(Prefs::Open(file()));
  EXPECT_EQ(Prefs::GetInt("InputDelay"), 80);
  EXPECT_FALSE(Prefs::IsReadOnly());
}

TEST(PrefsUnopened, WorksInMemoryWhenTheStoreCannotOpen) {
  Prefs::Close();
  EXPECT_FALSE(Prefs::Open("/proc/definitely/not/here/prefs.db"));
  Prefs::SetInt("k", 3);
  EXPECT_EQ(Prefs::GetInt("k"), 3);
  Prefs::Close();
}

}  // namespace
}  // namespace bb::platform
