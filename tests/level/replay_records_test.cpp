// The spawner's replay records in their stored form.

#include <gtest/gtest.h>

#include "level/miniboss_steps.h"
#include "level/position_stamp.h"
#include "level/recorded_beat_spawn.h"
#include "platform/xml_record.h"

namespace bb {
namespace {

TEST(ReplayRecords, StepsBeatsAndStampsReadBackAsWritten) {
  const MinibossSteps steps{{MinibossStep::None, MinibossStep::Jump, MinibossStep::Armor, MinibossStep::Null}};
  const std::string stepsText = platform::WriteXml(steps);
  // Pins the stored spelling: Null is written as NULL. A round trip alone would still pass if the
  // writer and the reader changed the name together.
  EXPECT_NE(stepsText.find("<MinibossStep>NULL</MinibossStep>"), std::string::npos) << stepsText;
  EXPECT_EQ(platform::ReadXml<MinibossSteps>(stepsText), steps);

  SpawnInfo info;
  info.prefabPath = "Enemies/Grolm_armor";
  info.isLeft = false;
  info.frontBox = 2.5f;
  info.bonusType = BonusType::WeaponDisc;
  info.bonusAmount = 3;
  info.replayID = "0b7e2a8c-4f1d-4c3a-9e2b-5d6f7a8b9c0d";
  // 12.25 is 49/4, which a float holds exactly, so the text search below can expect those very
  // digits.
  const RecordedBeatSpawn beat{BeatSpawnInfo{{info}}, 12.25f};
  const std::string beatText = platform::WriteXml(beat);
  EXPECT_NE(beatText.find("<time>12.25</time>"), std::string::npos) << beatText;
  EXPECT_EQ(platform::ReadXml<RecordedBeatSpawn>(beatText), beat);

  // The stamp carries the spawn's replay id, and -61.5 is exact as a float as well, so plain
  // equality is enough.
  const PositionStamp stamp{info.replayID, -61.5f};
  EXPECT_EQ(platform::ReadXml<PositionStamp>(platform::WriteXml(stamp)), stamp);
}

}  // namespace
}  // namespace bb
