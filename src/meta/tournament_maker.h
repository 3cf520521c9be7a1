#pragma once
// Writes a whole tournament for any static web host: the event list and the
// event's three documents, made from a song the way a custom run plays it
// (the song's analysed tempo and exact length; the custom track's enemies,
// visited in the order the song's loudness picks them). Serving the folder
// and setting the list's address in the settings makes the event appear.

#include <filesystem>
#include <string>

#include "level/difficulty.h"

namespace bb {

struct TournamentPlan {
  std::string songPath;
  std::string title;
  std::string endTime;  // "dd/MM/yyyy H:mm", UTC
  std::filesystem::path outFolder;
  Difficulty difficulty = Difficulty::Normal;
  int minRank = 1;  // players start at level 1
  int maxRank = 0;
};

class TournamentMaker {
 public:
  static constexpr const char* kListFile = "tournaments.xml";

  // The event's file prefix: the title in lower case, letters and digits
  // kept, everything else one "_" ("Spring Cup!" -> "spring_cup").
  static std::string EventName(const std::string& title);
  // False with the reason in `why` when the song cannot be played or a file
  // cannot be written. Progress goes to stderr.
  static bool Make(const TournamentPlan& plan, std::string* why);
};

}  // namespace bb
