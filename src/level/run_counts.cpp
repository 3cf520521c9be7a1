/*
 * Builds the JSON text of the run's counters by plain string joining. ToJson lays out the fixed
 * fields in order and hands each map to Object, which writes it on one line with every key passed
 * through Quoted.
 */
#include "level/run_counts.h"

namespace bb {
namespace {

// Kind keys, bonus and sound names are the game's own words; a quote or a
// backslash would still be escaped.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Object(const std::map<std::string, int>& counts) {
  std::string out = "{";
  // Empty before the first entry, so no comma leads and an empty map gives {}; two entries give
  // {"a": 1, "b": 2}.
  const char* separator = "";
  for (const auto& [key, count] : counts) {
    out += separator + Quoted(key) + ": " + std::to_string(count);
    separator = ", ";
  }
  return out + "}";
}

}  // namespace

std::string RunCounts::ToJson(int indent) const {
  // Fields sit two blanks deeper than the closing brace; the opening brace is not indented.
  const std::string in(static_cast<std::size_t>(indent) + 2, ' ');
  return "{\n" + in + "\"killsByKind\": " + Object(killsByKind) + ",\n" + in + "\"jumps\": " + std::to_string(jumps) +
         ",\n" + in + "\"minibossPhaseChanges\": " + std::to_string(minibossPhaseChanges) + ",\n" + in +
         "\"discsThrown\": " + std::to_string(discsThrown) + ",\n" + in + "\"bonusesTaken\": " + Object(bonusesTaken) +
         ",\n" + in + "\"pickupsTaken\": " + Object(pickupsTaken) + ",\n" + in + "\"soundsStarted\": " + Object(soundsStarted) + ",\n" + in +
         "\"spawnsLost\": " + std::to_string(spawnsLost) + "\n" + std::string(static_cast<std::size_t>(indent), ' ') +
         "}";
}

}  // namespace bb
