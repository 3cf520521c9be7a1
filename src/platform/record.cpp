/*
 * Words the messages for values and list lengths outside a FieldRange, which CheckRange puts into
 * its RangeFault. A bound left at its default counts as open and is not mentioned.
 */
#include "platform/record.h"

#include <charconv>

namespace bb::platform::record_detail {

// The limits are tested before the cast, since converting a double beyond long long is undefined.
// Other values get the shortest text that reads back as the same double, such as 0.5.
std::string NumberText(double value) {
  // Whole numbers as such (1000000000, not 1e+09).
  if (value > -1e15 && value < 1e15 && value == static_cast<double>(static_cast<long long>(value)))
    return std::to_string(static_cast<long long>(value));
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string OutOfRange(const FieldRange& range, double value) {
  std::string bounds;
  if (range.min > -std::numeric_limits<double>::max() && range.max < std::numeric_limits<double>::max()) {
    bounds = "between " + NumberText(range.min) + " and " + NumberText(range.max);
  } else if (range.min > -std::numeric_limits<double>::max()) {
    bounds = "at least " + NumberText(range.min);
  } else {
    bounds = "at most " + NumberText(range.max);
  }
  return std::string(range.name) + " is " + NumberText(value) + "; it must lie " + bounds;
}

// With 1 to 16 items allowed, an empty "pools" gives "pools holds 0 items; it may hold 1 to 16".
std::string ItemCountOutOfRange(const FieldRange& range, std::size_t count) {
  std::string bounds;
  if (range.maxItems == std::numeric_limits<std::size_t>::max()) bounds = "at least " + std::to_string(range.minItems);
  else if (range.minItems == 0) bounds = "at most " + std::to_string(range.maxItems);
  else bounds = std::to_string(range.minItems) + " to " + std::to_string(range.maxItems);
  return std::string(range.name) + " holds " + std::to_string(count) + " items; it may hold " + bounds;
}

}  // namespace bb::platform::record_detail
