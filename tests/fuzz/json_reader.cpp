// Feeds arbitrary bytes to the JSON record reader: it must never crash or hang.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_record.h"

namespace {

// Defines a record with text, an optional, numbers, a flag, an enum, a nested record and two
// lists, so that one read can take the input through each of these field kinds. Only the act of
// reading matters; the result is thrown away.
enum class Kind { Plain, Fancy };
BB_ENUM(Kind, Plain, Fancy)

struct Stamp {
  std::string id;
  float x = 0;
  BB_RECORD(Stamp, id, x)
};

struct Answer {
  std::string status;
  std::optional<std::string> city;
  float lat = 0;
  int code = 0;
  bool mobile = false;
  Kind kind = Kind::Plain;
  Stamp stamp;
  std::vector<Stamp> stamps;
  std::vector<int> ids;
  BB_RECORD(Answer, status, city, lat, code, mobile, kind, stamp, stamps, ids)
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  (void)bb::platform::ReadJson<Answer>(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  // Rejected input ends the run just as accepted input does.
  return 0;
}
