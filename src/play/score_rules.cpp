/*
 * Turns a run's raw figures into leaderboard scores, table names and display texts, without
 * keeping any state. The custom leaderboard score chains the duration and difficulty factors over
 * a per-minute score, while the local table uses the difficulty factor alone.
 */
#include "play/score_rules.h"

#include <cmath>

namespace bb {
namespace {

int CeilFloat(float value) { return static_cast<int>(std::ceil(value)); }

}  // namespace

// Tested from the longest down, so the first match wins. The limits are exclusive: exactly 300
// seconds gives 1.6, and exactly 60 gives 0.
float DurationFactor(float s) {
  if (s > 300) return 1.8f;
  if (s > 240) return 1.6f;
  if (s > 180) return 1.4f;
  if (s > 120) return 1.2f;
  if (s > 60) return 1.0f;
  return 0.0f;
}

ComboBand ComboBandOf(int combo) {
  // The bar is the share of the current band already covered. A combo of 30 lies in the band from
  // 25, 25 wide, so it gives multiplier 3 and bar 5/25 = 0.2; at 50 the bar starts again from 0
  // with multiplier 4.
  const auto band = [combo](int multiplier, int from, int width) {
    return ComboBand{multiplier, static_cast<float>(combo - from) / static_cast<float>(width)};
  };
  if (combo < 10) return band(1, 0, 10);
  if (combo < 25) return band(2, 10, 15);
  if (combo < 50) return band(3, 25, 25);
  if (combo < 100) return band(4, 50, 50);
  if (combo < 200) return band(5, 100, 100);
  // The last band has no next multiplier to move towards, so its bar stays full.
  return {6, 1.0f};
}

float DifficultyScoreFactor(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Hard: return 1.5f;
    case Difficulty::Terror: return 2.0f;
    default: return 1.0f;
  }
}

const char* DifficultyName(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Relax: return "Relax";
    case Difficulty::Normal: return "Normal";
    case Difficulty::Hard: return "Hard";
    case Difficulty::Terror: return "Terror";
  }
  return "";
}

int CustomLeaderboardScore(float secondsPlayed, Difficulty difficulty, int playerScore) {
  const float c = DurationFactor(secondsPlayed);
  // A run of a minute or less scores nothing; this also keeps a zero length
  // from dividing.
  if (c == 0.0f) return 0;
  // Rounding up at each stage can change the result, so the stages must not be merged. For 1001
  // points in 100 seconds on Hard: 600.6 becomes 601, times 1.5 is 901.5 and becomes 902, times
  // 1.0 stays 902.
  const int perMinute = CeilFloat(static_cast<float>(playerScore) / secondsPlayed * 60.0f);
  const int scaled = CeilFloat(DifficultyScoreFactor(difficulty) * static_cast<float>(perMinute));
  return CeilFloat(c * static_cast<float>(scaled));
}

int LocalTableScore(Difficulty difficulty, int playerScore) {
  return CeilFloat(DifficultyScoreFactor(difficulty) * static_cast<float>(playerScore));
}

std::string CustomLeaderboardName(float bpm) {
  struct Band {
    float over;
    const char* name;
  };
  static constexpr Band bands[] = {
      {200, "201+bpm"},     {190, "191-200bpm"}, {180, "181-190bpm"}, {170, "171-1800bpm"},
      {160, "161-170bpm"},  {150, "151-160bpm"}, {140, "141-150bpm"}, {130, "131-140bpm"},
      {120, "121-130bpm"},  {110, "111-120bpm"}, {100, "101-110bpm"},
  };
  // The bands must stay in descending order, as the first one exceeded is taken. The limit itself
  // belongs to the band below: 200 goes to "191-200bpm" and 200.5 to "201+bpm".
  for (const Band& band : bands) {
    if (bpm > band.over) return std::string("CustomLeaderboard_") + band.name;
  }
  return "CustomLeaderboard_100-bpm";
}

std::string DurationText(float seconds) {
  // The fraction is cut off, not rounded, and zero or a negative length shows as "0:00". 65.9
  // seconds gives 1 minute and 5, padded to "1:05".
  const int whole = seconds > 0 ? static_cast<int>(seconds) : 0;
  const int minutes = whole / 60;
  const int rest = whole % 60;
  return std::to_string(minutes) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

}  // namespace bb
