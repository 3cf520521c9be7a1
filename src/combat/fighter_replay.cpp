/*
 * Keeps the list of actions and blows of a run, and hands it back in time order when a replay is
 * watched. BeginRecord picks the mode. In a live run RecordAction adds an entry and TakeVerdict
 * later writes the verdict into it; in a replay NextDueAction gives out an entry and TakeVerdict
 * returns its stored verdict in place of the judge's. An action that never reaches TakeVerdict
 * must be closed with EndVerdict or DropRecordedVerdict, or its pending verdict would pass to the
 * next one.
 */
#include "combat/fighter_replay.h"

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/xml_record.h"

namespace bb {

namespace {

std::string Num(float value) { return platform::FormatXmlFloat(value); }

}  // namespace

void FighterReplay::BeginRecord(bool watching) {
  actionLog.clear();
  verdictsOverruled = 0;
  if (watching) {
    recordedActions = replayActions ? replayActions() : std::vector<RecordedAction>{};
    playIndex = 0;
    const auto hits = replayHits ? replayHits() : std::nullopt;
    replayHasHits = hits.has_value();
    recordedHits = hits.value_or(std::vector<RecordedHit>{});
    // An edited file's blow after more actions than there are lands after the last.
    for (RecordedHit& hit : recordedHits) {
      // With 5 actions, a value of 9 becomes 5. Left at 9, the blow would never fall due, as
      // playIndex stops at 5, and it would hold up the blows behind it.
      hit.actionsBefore = std::clamp(hit.actionsBefore, 0, static_cast<int>(recordedActions.size()));
    }
    hitIndex = 0;
    recording = false;
  } else {
    recording = true;
    recordedActions.clear();
    recordedHits.clear();
    // Keeps NextDueHit silent during a live run, even as recordedHits fills up.
    replayHasHits = false;
  }
}

// Watching only rewinds the two indices, so the replay is not read again. The recording flag stays
// as BeginRecord set it.
void FighterReplay::RestartRecord(bool watching) {
  actionLog.clear();
  verdictsOverruled = 0;
  if (watching) {
    playIndex = 0;
    hitIndex = 0;
  } else {
    recordedActions.clear();
    recordedHits.clear();
  }
}

void FighterReplay::RecordAction(ActionDirection direction, float songTime, float playerX,
                                 std::vector<PositionStamp> positions, std::optional<int> combo) {
  if (!recording) return;
  RecordedAction action;
  action.direction = direction;
  action.time = songTime;
  action.snapshot.playerX = playerX;
  action.snapshot.positions = std::move(positions);
  action.combo = combo;
  actionLog += std::string("RECORDING ACTION: ") + ActionDirectionName(direction) + "  time = " + Num(action.time) + "\n";
  for (const PositionStamp& stamp : action.snapshot.positions) actionLog += "enemy recorded: " + stamp.id + "\n";
  recordedActions.push_back(std::move(action));
  // An index is kept rather than a pointer, because a growing vector may move its entries.
  judging_ = recordedActions.size() - 1;  // the action's own beat check fills in its verdict
}

void FighterReplay::RecordHit(float songTime, bool isLeft, int damage) {
  if (!recording) return;
  // The count of actions so far ties the blow to its place in the order: after 3 actions it is
  // stored with 3, and a replay holds it until 3 have been played.
  recordedHits.push_back(RecordedHit{songTime, isLeft, damage, static_cast<int>(recordedActions.size())});
}

bool FighterReplay::TakeVerdict(bool judged, float songTime) {
  bool onBeat = judged;
  if (recordedVerdict_) {
    if (*recordedVerdict_ != onBeat) {
      ++verdictsOverruled;
      platform::Log::Info(std::string("Replay: the action at ") + Num(songTime) + " s was played " +
                          (*recordedVerdict_ ? "on" : "off") + " the beat; judged again it would be " +
                          (onBeat ? "on" : "off"));
    }
    onBeat = *recordedVerdict_;
    recordedVerdict_.reset();
  }
  // The bounds check matters because RestartRecord can empty the list while an index is still
  // pending.
  if (judging_ && *judging_ < recordedActions.size()) recordedActions[*judging_].onBeat = onBeat;
  judging_.reset();
  return onBeat;
}

std::optional<RecordedHit> FighterReplay::NextDueHit(float now) {
  if (!replayHasHits || hitIndex >= static_cast<int>(recordedHits.size())) return std::nullopt;
  const RecordedHit hit = recordedHits[static_cast<std::size_t>(hitIndex)];
  // Both conditions must hold: a blow at 12.0 s with 3 actions before it still waits at 12.1 s if
  // only 2 have been played. One blow is returned per call.
  if (!(now >= hit.time && hit.actionsBefore <= playIndex)) return std::nullopt;
  ++hitIndex;
  return hit;
}

std::optional<RecordedAction> FighterReplay::NextDueAction(float now) {
  if (playIndex >= static_cast<int>(recordedActions.size())) return std::nullopt;
  const RecordedAction action = recordedActions[static_cast<std::size_t>(playIndex)];
  if (!(now >= action.time)) return std::nullopt;
  actionLog += std::string("PLAY ACTION: ") + ActionDirectionName(action.direction) + " act_time = " +
               Num(action.time) + "    cur_time = " + Num(now) + "   diff = " + Num(now - action.time) + "\n";
  // Counted as played when handed out, so blows that were waiting for this action can fall due
  // from here on.
  ++playIndex;
  recordedVerdict_ = action.onBeat;
  return action;
}

}  // namespace bb
