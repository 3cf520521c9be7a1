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
  EXPECT_FALSE(CommandLine::Parse({"--level", "1", "--data"}, &error));
  const auto options = CommandLine::Parse({"--data", "/tmp/bb data"}, &error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->data, "/tmp/bb data");
}

}  // namespace
}  // namespace bb
