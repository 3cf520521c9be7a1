/*
 * Checks which addresses the browser opener accepts and exactly what it hands to the system's
 * xdg-open. A shell script placed first on PATH takes that program's role and appends its argument
 * count and arguments to a file, which the tests read back. Refusals are checked through the
 * captured log and the absence of that file.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/browser.h"
#include "platform/files.h"
#include "platform/log.h"
#include "support/temp_folder.h"

namespace bb::platform {
namespace {

// Puts a stand-in xdg-open first on PATH that records the arguments it gets.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"" + (dir_ / "opened").string() + "\"\n";
    ASSERT_TRUE(Files::WriteAtomic(dir_ / "xdg-open", std::string_view(script)));
    fs::permissions(dir_ / "xdg-open", fs::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    savedPath_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir_.path().string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  // The opener runs as a separate process, so this polls for up to 500 * 10 ms = 5 s. On timeout
  // it returns what is there, and the caller's comparison shows the difference.
  std::string Opened(size_t lines) {
    for (int i = 0; i < 500; ++i) {
      const auto text = Files::ReadText(dir_ / "opened");
      if (text && static_cast<size_t>(std::count(text->begin(), text->end(), '\n')) >= lines) return *text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Files::ReadText(dir_ / "opened").value_or("");
  }

  test::TempFolder dir_{"bb-browser"};
  std::string savedPath_;
};

TEST_F(BrowserTest, OtherAddressesAreRefusedAndLogged) {
  LogCapture log;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/song.mp3",
                          "mailto:someone@example.com", "/usr/bin/xterm", "-e http://example.com", "http://",
                          "https:///path", "http:example.com", " https://example.com",
                          "https://example.com/\nforged log line", ""}) {
    EXPECT_FALSE(Browser::OpenUrl(url)) << url;
  }
  EXPECT_EQ(log.Count("Only http and https addresses are opened in the browser; refused: "), 12u);
  // The line break is logged as "?", so an address can't start a log line of its own.
  EXPECT_TRUE(log.Contains("refused: https://example.com/?forged log line"));
  EXPECT_FALSE(Files::Exists(dir_ / "opened"));
}

TEST_F(BrowserTest, WebAddressesReachTheOpenerAsOneArgumentUntouched) {
  // A shell would split this or run parts of it, creating "pwned". One call must record two lines:
  // the count 1 and the address unchanged.
  const std::string tricky = "https://shop.example.com/track?id=1;rm -rf ~&x=$(touch pwned)`id`'\"|";
  ASSERT_TRUE(Browser::OpenUrl(tricky));
  // The stand-in appends to one file; the second start waits for the first to finish writing.
  EXPECT_EQ(Opened(2), "1\n" + tricky + "\n");
  ASSERT_TRUE(Browser::OpenUrl("HTTP://example.com"));
  EXPECT_EQ(Opened(4), "1\n" + tricky + "\n1\nHTTP://example.com\n");
  EXPECT_FALSE(Files::Exists(dir_ / "pwned"));
  EXPECT_FALSE(Files::Exists(fs::current_path() / "pwned"));
}

TEST_F(BrowserTest, AMissingOpenerIsAnError) {
  // The parent folder replaces the whole PATH, so neither the script nor a system opener in the
  // usual folders is found.
  setenv("PATH", dir_.path().parent_path().c_str(), 1);
  LogCapture log;
  EXPECT_FALSE(Browser::OpenUrl("https://example.com"));
  EXPECT_TRUE(log.Contains("Could not start xdg-open"));
}

}  // namespace
}  // namespace bb::platform
