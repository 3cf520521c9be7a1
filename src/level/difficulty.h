#pragma once

#include "platform/record.h"

namespace bb {

enum class Difficulty { Relax = 0, Normal = 1, Hard = 2, Terror = 3 };
BB_ENUM(Difficulty, Relax, Normal, Hard, Terror)  // replay files store it by name

}  // namespace bb
