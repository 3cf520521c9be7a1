#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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

TEST(PrefsUnopened, WorksInMemoryWhenTheStoreCannotOpen) {
  Prefs::Close();
  EXPECT_FALSE(Prefs::Open("/proc/definitely/not/here/prefs.db"));
  Prefs::SetInt("k", 3);
  EXPECT_EQ(Prefs::GetInt("k"), 3);
  Prefs::Close();
}

}  // namespace
}  // namespace bb::platform
