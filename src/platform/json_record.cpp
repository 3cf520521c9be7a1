/*
 * Parses JSON text under fixed limits and gives typed, read-only access to the result.
 * ParseJsonText checks size, depth, syntax and number range in that order. Document owns the
 * parsed tree, and each Value is just a pointer into it, so values must not outlive the document
 * or a new Parse. Fail and FailType report a reading error by throwing a ReadFault that names the
 * path.
 */
#include "platform/json_record.h"

#include "platform/json_document.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace bb::platform::json_detail {

namespace {

using Json = nlohmann::json;

// The pointer must not be null, so apart from Type, the accessors of Value need a value that is
// not Missing.
const Json& J(const void* p) { return *static_cast<const Json*>(p); }

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Missing: return "nothing";
    case Kind::Null: return "null";
    case Kind::Bool: return "a boolean";
    case Kind::Integer:
    case Kind::Number: return "a number";
    case Kind::String: return "a string";
    case Kind::Array: return "an array";
    case Kind::Object: return "an object";
  }
  return "a value";
}

// nlohmann's parser keeps its own stack, but the depth is bounded before it
// runs all the same: nothing the game reads nests deeply, and every later walk
// of the tree stays shallow.
bool CheckDepth(std::string_view text, std::string& error) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so an escaped quote does not end the string. Brackets
        // inside strings are not counted.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Exactly kJsonMaxDepth levels pass and one more fails. Whether the brackets match is left
      // to the parser.
      if (++depth > kJsonMaxDepth) {
        error = "values are nested deeper than " + std::to_string(kJsonMaxDepth) + " levels";
        return false;
      }
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

Kind Value::Type() const {
  if (!json_) return Kind::Missing;
  const Json& j = J(json_);
  if (j.is_null()) return Kind::Null;
  if (j.is_boolean()) return Kind::Bool;
  // Must come before is_number, which is also true for integers.
  if (j.is_number_integer()) return Kind::Integer;
  if (j.is_number()) return Kind::Number;
  if (j.is_string()) return Kind::String;
  if (j.is_array()) return Kind::Array;
  if (j.is_object()) return Kind::Object;
  return Kind::Null;
}

bool Value::Bool() const { return J(json_).get<bool>(); }
double Value::Number() const { return J(json_).get<double>(); }

// Gives a value only if the number fits an int exactly: 3 and 3.0 give 3, while 3.5 and 3000000000
// give nothing.
std::optional<int> Value::Int() const {
  const Json& j = J(json_);
  // Tested first, because is_number_integer is true for unsigned numbers too, and a large one
  // would turn negative as int64.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(u);
  }
  if (j.is_number_integer()) {
    const auto i = j.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
  }
  const double d = j.get<double>();
  // Written as a negated range test so that a NaN fails it as well. The range is checked before
  // the cast, which is undefined for values outside int.
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || std::floor(d) != d) {
    return std::nullopt;
  }
  return static_cast<int>(d);
}

std::string Value::String() const { return J(json_).get<std::string>(); }
std::size_t Value::Size() const { return J(json_).size(); }
// The index is not checked and must be below Size().
Value Value::At(std::size_t index) const { return Value(&J(json_)[index]); }

Value Value::Member(std::string_view key) const {
  const Json& j = J(json_);
  const auto it = j.find(key);
  // A missing key, or a value that is not an object, gives a Missing value instead of an
  // exception.
  return it == j.end() ? Value() : Value(&*it);
}

struct Document::Impl {
  Json json;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;

bool Document::Parse(std::string_view text, std::string& error) { return ParseJsonText(text, impl_->json, error); }

Value Document::Root() const { return Value(&impl_->json); }

// Does not return. A path "a[2]" with reason "expected a string, found null" reads "a[2]: expected
// a string, found null".
void Fail(const std::string& path, std::string reason) {
  throw ReadFault{(path.empty() ? std::string("the document") : path) + ": " + reason};
}

void FailType(const std::string& path, std::string_view expected, const Value& found) {
  Fail(path, "expected " + std::string(expected) + ", found " + KindName(found.Type()));
}

}  // namespace bb::platform::json_detail

namespace bb::platform {
namespace {

// The first number of `value` that is not finite or lies beyond the float range, by its path.
bool CheckNumbers(const nlohmann::json& value, const std::string& path, std::string& error) {
  // Integers need no check, as 64 bits stay far below the float limit of about 3.4e38.
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) return true;
    error = (path.empty() ? std::string("the document") : path) + ": a number beyond the float range";
    return false;
  }
  if (value.is_array()) {
    // The path grows on the way down, so the third x under "points" is reported as "points[2].x"
    // when the entries are objects.
    for (std::size_t i = 0; i < value.size(); ++i)
      if (!CheckNumbers(value[i], path + "[" + std::to_string(i) + "]", error)) return false;
  } else if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      if (!CheckNumbers(it.value(), path.empty() ? it.key() : path + "." + it.key(), error)) return false;
  }
  return true;
}

}  // namespace

// Use `out` only after true: when the number check fails, it already holds the parsed tree.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
  if (text.size() > kJsonMaxBytes) {
    error = "the document is larger than 16 MiB";
    return false;
  }
  if (!json_detail::CheckDepth(text, error)) return false;
  try {
    out = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    error = std::string("not valid JSON: ") + e.what();
    return false;
  }
  return CheckNumbers(out, "", error);
}

}  // namespace bb::platform
