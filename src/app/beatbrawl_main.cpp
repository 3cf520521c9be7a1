// The game.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = bb::CommandLine::Parse(args, &error);
  if (!options) {
    std::fprintf(stderr, "beatbrawl: %s\n\n%s", error.c_str(), bb::CommandLine::Usage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(bb::CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  bb::platform::Paths::Init(argv[0], options->data);
  bb::platform::Log::OpenFile(bb::platform::Paths::DataFolder() / "beatbrawl.log");
  std::fputs(bb::CommandLine::Usage().c_str(), stdout);
  return 0;
}
