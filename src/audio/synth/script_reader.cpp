/*
 * Splits a whole script into words and options in the constructor, then serves the stored lines.
 * Problems don't stop it: the constructor and the number parsers append to one error list, so a
 * caller can go on after a nullopt and must look at Errors() to know whether the script was good.
 */
#include "audio/synth/script_reader.h"

#include <charconv>
#include <cmath>

namespace bb::synth {

ScriptReader::ScriptReader(std::string_view text, std::string fileName) : fileName_(std::move(fileName)) {
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    ScriptLine line;
    line.number = number;
    std::string word;
    bool quoted = false, inWord = false, wasQuoted = false;
    const auto finish = [&] {
      if (!inWord) return;
      line.all.push_back(word);
      const std::size_t eq = wasQuoted ? std::string::npos : word.find('=');
      // The first '=' splits, so a=b=c is key "a" with value "b=c". A word with quotes anywhere in
      // it, or one starting with '=', stays whole in `words`.
      if (eq != std::string::npos && eq > 0) line.options.emplace_back(word.substr(0, eq), word.substr(eq + 1));
      else line.words.push_back(word);
      word.clear();
      inWord = wasQuoted = false;
    };
    for (char c : raw) {
      if (quoted) {
        if (c == '"') quoted = false;
        else word += c;
        continue;
      }
      if (c == '#' && !inWord) break;  // inside a word it is a sharp: C#m
      if (c == '"') {
        // Setting inWord here lets "" count as an empty word.
        quoted = inWord = wasQuoted = true;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        finish();
      } else {
        word += c;
        inWord = true;
      }
    }
    // Quotes can't span lines; the text read so far is still kept as a word.
    if (quoted) Error(number, "unclosed quote");
    finish();
    // Blank and comment lines are dropped but were counted, so numbers match the file.
    if (!line.all.empty()) lines_.push_back(std::move(line));
    if (end == text.size()) break;
  }
}

void ScriptReader::Error(int line, const std::string& message) {
  errors_.push_back(fileName_ + ":" + std::to_string(line) + ": " + message);
}

std::optional<double> ScriptReader::Number(int line, const std::string& text, const std::string& what) {
  double value = 0.0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a leading '-' but not '+', so the plus is skipped by hand.
  if (!text.empty() && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || ptr != last || text.empty()) {
    Error(line, what + " must be a number, not '" + text + "'");
    return std::nullopt;
  }
  // from_chars reads "nan" and "inf" too; no setting of a script means either.
  if (!std::isfinite(value)) {
    Error(line, what + " must be a finite number, not '" + text + "'");
    return std::nullopt;
  }
  return value;
}

std::optional<int> ScriptReader::Integer(int line, const std::string& text, const std::string& what) {
  int value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (!text.empty() && *first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // Parsing must use up the text: "4.5" stops at the dot and is refused, as is a value too large
  // for int.
  if (ec != std::errc() || ptr != last || text.empty()) {
    Error(line, what + " must be a whole number, not '" + text + "'");
    return std::nullopt;
  }
  return value;
}

}  // namespace bb::synth
