/*
 * A name without a dot is kept whole after the prefix.
 */
#include "level/level_resource.h"

namespace bb {

std::string LevelResourceName(std::string_view fileName) {
  return "Rating/" + std::string(fileName.substr(0, fileName.find('.')));
}

}  // namespace bb
