#pragma once
// Which half of the strike zone holds a distance to the fighter.

namespace bb {

enum class ReachResult { NotReached, ReachLeft, ReachRight };

}  // namespace bb
