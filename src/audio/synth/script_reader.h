#pragma once
// Line reader shared by the song and sound scripts: comments from a '#' that
// starts a word (inside a word it is a sharp, as in C#m) to the line's end, words
// split at blanks, "quoted text" kept whole, key=value words split, and error
// texts of the form file:line: message.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bb::synth {

struct ScriptLine {
  int number = 0;
  std::vector<std::string> words;               // words without '='
  std::vector<std::pair<std::string, std::string>> options;  // key=value words, in order
  std::vector<std::string> all;                 // every word as written
};

class ScriptReader {
 public:
  ScriptReader(std::string_view text, std::string fileName);

  const std::vector<ScriptLine>& Lines() const { return lines_; }
  void Error(int line, const std::string& message);
  const std::vector<std::string>& Errors() const { return errors_; }
  const std::string& FileName() const { return fileName_; }

  // Number parsing that reports "<what> must be a number" on failure.
  std::optional<double> Number(int line, const std::string& text, const std::string& what);
  std::optional<int> Integer(int line, const std::string& text, const std::string& what);

 private:
  std::string fileName_;
  std::vector<ScriptLine> lines_;
  std::vector<std::string> errors_;
};

}  // namespace bb::synth
