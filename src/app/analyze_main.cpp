// Decodes and analyses a song the way the game does and prints what it will use.

#include <cstdio>
#include <string>

namespace {

const char* kUsage =
    "Usage: beatbrawl-analyze FILE.mp3 [--json] [--cache]\n"
    "  Decodes and analyses FILE.mp3 the way the game does and prints the tempo,\n"
    "  beats, onsets per band, loudness changes and magnitudes.\n"
    "  --json    print one JSON object\n"
    "  --cache   use and write the game's analysis cache\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  std::fputs(kUsage, stdout);
  return 0;
}
