/*
 * Checks that an argument list becomes options, or a result that tests false with the reason in
 * the caller's error string. The cases cover options with values, bare switches and refused input.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bb {
namespace {

TEST(CommandLine, AnEmptyDataFolderIsAnErrorNotTheDefaultFolder) {
  std::string error;
  EXPECT_FALSE(CommandLine::Parse({"--data", ""}, &error));
  EXPECT_EQ(error, "--data needs a folder (an empty path is not one)");
  // No argument follows --data at all here, a separate case from the empty string above.
  EXPECT_FALSE(CommandLine::Parse({"--level", "1", "--data"}, &error));
  const auto options = CommandLine::Parse({"--data", "/tmp/bb data"}, &error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->data, "/tmp/bb data");
}

// A switch without a value: what follows it is read as the next option.
TEST(CommandLine, TheTutorialIsASwitchWithoutAValue) {
  std::string error;
  const auto options = CommandLine::Parse({"--tutorial", "--headless", "--autoplay", "--results", "run.json"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->Has("--tutorial"));
  EXPECT_TRUE(options->headless && options->autoplay);
  EXPECT_EQ(options->results, "run.json");
  // The switch takes no value, so "now" has to stand as an argument of its own.
  EXPECT_FALSE(CommandLine::Parse({"--tutorial", "now"}, &error));
  EXPECT_EQ(error, "unexpected argument 'now'");
  EXPECT_NE(CommandLine::Usage().find("--tutorial"), std::string::npos);
}

}  // namespace
}  // namespace bb
