#include "platform/json_record.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace bb::platform::json_detail {

namespace {

using Json = nlohmann::json;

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
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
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
  if (j.is_number_integer()) return Kind::Integer;
  if (j.is_number()) return Kind::Number;
  if (j.is_string()) return Kind::String;
  if (j.is_array()) return Kind::Array;
  if (j.is_object()) return Kind::Object;
  return Kind::Null;
}

bool Value::Bool() const { return J(json_).get<bool>(); }
double Value::Number() const { return J(json_).get<double>(); }

std::optional<int> Value::Int() const {
  const Json& j = J(json_);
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
  if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) || std::floor(d) != d) {
    return std::nullopt;
  }
  return static_cast<int>(d);
}

std::string Value::String() const { return J(json_).get<std::string>(); }
std::size_t Value::Size() const { return J(json_).size(); }
Value Value::At(std::size_t index) const { return Value(&J(json_)[index]); }

Value Value::Member(std::string_view key) const {
  const Json& j = J(json_);
  const auto it = j.find(key);
  return it == j.end() ? Value() : Value(&*it);
}

struct Document::Impl {
  Json json;
};

Document::Document() : impl_(std::make_unique<Impl>()) {}
Document::~Document() = default;

bool Document::Parse(std::string_view text, std::string& error) {
  if (text.size() > kJsonMaxBytes) {
    error = "the document is larger than 16 MiB";
    return false;
  }
  if (!CheckDepth(text, error)) return false;
  try {
    impl_->json = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

Value Document::Root() const { return Value(&impl_->json); }

void Fail(const std::string& path, std::string reason) {
  throw ReadFault{(path.empty() ? std::string("the document") : path) + ": " + reason};
}

void FailType(const std::string& path, std::string_view expected, const Value& found) {
  Fail(path, "expected " + std::string(expected) + ", found " + KindName(found.Type()));
}

}  // namespace bb::platform::json_detail
