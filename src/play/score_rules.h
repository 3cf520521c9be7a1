#pragma once
// The numbers of a run's scoring: the combo's multiplier and bar, the score a
// player's own song sends to its leaderboard, the leaderboard of a tempo, and
// the texts that describe a run.

#include <string>

#include "level/difficulty.h"

namespace bb {

struct ComboBand {
  int multiplier = 1;
  float bar = 0;  // progress towards the next multiplier, 0..1
};

ComboBand ComboBandOf(int combo);

// 1 for Relax and Normal, 1.5 for Hard, 2 for Terror.
float DifficultyScoreFactor(Difficulty difficulty);
const char* DifficultyName(Difficulty difficulty);

// By the seconds played: over 300 1.8, over 240 1.6, over 180 1.4, over 120
// 1.2, over 60 1, else 0.
float DurationFactor(float secondsPlayed);
// Score per minute scaled by difficulty and by the length played; 0 for 60
// seconds or less. Every product is formed in single precision and rounded up.
int CustomLeaderboardScore(float secondsPlayed, Difficulty difficulty, int playerScore);
// The local table's score: the player's score times the difficulty factor, rounded up.
int LocalTableScore(Difficulty difficulty, int playerScore);

// The leaderboard of a player's own song by its tempo. The names are server
// keys and stay exactly as they are (the 171-180 band really is "171-1800bpm").
std::string CustomLeaderboardName(float bpm);

// Whole minutes and seconds: 250.7 s is "4:10".
std::string DurationText(float seconds);

}  // namespace bb
