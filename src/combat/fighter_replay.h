#pragma once
// The fighter's replay record: while a run is played, each action as it was
// pressed (with the places it met and its verdict) and each blow taken; while
// a replay is watched, the recorded actions and blows due at the song time,
// and the recorded verdict that overrules the judge's. The fighter is one of
// these; playing an action or taking a blow stays the fighter's own.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "combat/action_direction.h"
#include "combat/recorded_hit.h"
#include "level/position_stamp.h"

namespace bb {

class FighterReplay {
 public:
  // ---- set on the scene object
  // The actions of the replay being watched (read at scene start in replay mode).
  std::function<std::vector<RecordedAction>()> replayActions;
  // Its blows the fighter took; none (nothing) when the replay holds no list of them.
  std::function<std::optional<std::vector<RecordedHit>>()> replayHits;

  // ---- state
  bool recording = false;
  std::vector<RecordedAction> recordedActions;
  int playIndex = 0;
  // The blows taken while recording; while watching, the replay's, when it has them.
  std::vector<RecordedHit> recordedHits;
  bool replayHasHits = false;
  int hitIndex = 0;
  // Recorded verdicts the watching judge would have given otherwise (a replay
  // of other frame times, or an edited file).
  int verdictsOverruled = 0;
  std::string actionLog;

 protected:
  // At the scene's start: reads the watched replay's actions and blows, or
  // starts an empty record.
  void BeginRecord(bool watching);
  // A run started again: a replay plays from its start, a record starts empty.
  void RestartRecord(bool watching);
  // A live action about to act; its verdict is filled in by TakeVerdict.
  void RecordAction(ActionDirection direction, float songTime, float playerX, std::vector<PositionStamp> positions,
                    std::optional<int> combo);
  // A blow taken now, unless a replay is watched.
  void RecordHit(float songTime, bool isLeft, int damage);
  // The verdict of the action that acts: the recorded one while it is
  // replayed (counted and logged where the judge differs), else the judge's;
  // kept in the record of a live action.
  bool TakeVerdict(bool judged, float songTime);
  // No action is waiting for its verdict any more.
  void EndVerdict() { judging_.reset(); }
  // The recorded blow due at `now`, after the actions recorded before it; it counts as taken.
  std::optional<RecordedHit> NextDueHit(float now);
  // The recorded action due at `now`; it counts as played, and its verdict
  // waits for its beat check.
  std::optional<RecordedAction> NextDueAction(float now);
  // The played action never reached its beat check.
  void DropRecordedVerdict() { recordedVerdict_.reset(); }
  // While a recorded blow lands.
  bool takingRecordedHit_ = false;

 private:
  // While a live action acts: its entry in recordedActions, to take the verdict.
  std::optional<std::size_t> judging_;
  // While a replayed action acts: the verdict recorded for it.
  std::optional<bool> recordedVerdict_;
};

}  // namespace bb
