/*
 * Selects spawn chunks by loudness window and by chance; both overloads share one picking path.
 */
#include "level/intensity_level.h"

namespace bb {

bool IntensityLevel::Contains(float magnitude) const {
  return minMag <= magnitude && magnitude <= maxMag;
}

EnemyChunk* IntensityLevel::RandomChunk(platform::Random& random) {
  // Returning here keeps the index below from reaching into an empty list.
  if (enemyChunkList.empty()) return nullptr;
  const int index = random.Range(0, static_cast<int>(enemyChunkList.size()));
  return &enemyChunkList[static_cast<size_t>(index)];
}

const EnemyChunk* IntensityLevel::RandomChunk(platform::Random& random) const {
  return const_cast<IntensityLevel*>(this)->RandomChunk(random);
}

}  // namespace bb
