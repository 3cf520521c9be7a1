#pragma once
// Where a built-in level file lives among the resources: its name up to the
// first "." under "Rating/" ("default_enemy_set.xml" -> "Rating/default_enemy_set").

#include <string>
#include <string_view>

namespace bb {

std::string LevelResourceName(std::string_view fileName);

}  // namespace bb
