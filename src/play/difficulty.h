/*
 * Numbers the four difficulties upward, from Relax at 0 to Terror at 3.
 */
#pragma once

namespace bb {

enum class Difficulty { Relax = 0, Normal = 1, Hard = 2, Terror = 3 };

}  // namespace bb
