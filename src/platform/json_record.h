#pragma once
// JSON answers of web services read into records declared with BB_RECORD
// (record.h): keys are the member names.
//
//   struct IpInfo {
//     std::string status, city, regionName;
//     float lat = 0, lon = 0;
//     BB_RECORD(IpInfo, status, city, regionName, lat, lon)
//   };
//   std::string error;
//   if (auto info = ReadJson<IpInfo>(body, &error)) { ... } else Log::Error(error);
//
// Unknown keys are skipped; a missing key or null leaves the member at its
// default. A value of the wrong type is an error that names the key's path
// ("snapshot.positions[2].x: expected a number, found a string"); so is an int
// with a fraction or outside the int range, and an enum name the enum does not
// have. The document must be an object, at most 16 MiB and nested at most 256
// deep; on any error there is no record.

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/record.h"

namespace bb::platform {

inline constexpr std::size_t kJsonMaxBytes = 16u * 1024u * 1024u;
inline constexpr int kJsonMaxDepth = 256;

namespace json_detail {

enum class Kind { Missing, Null, Bool, Integer, Number, String, Array, Object };

// A parsed value, valid while its Document lives.
class Value {
 public:
  Value() = default;
  Kind Type() const;
  bool Bool() const;
  double Number() const;
  // The value as an int when it is a whole number in range.
  std::optional<int> Int() const;
  std::string String() const;
  std::size_t Size() const;  // arrays
  Value At(std::size_t index) const;
  Value Member(std::string_view key) const;  // objects; Missing when absent

 private:
  friend class Document;
  explicit Value(const void* json) : json_(json) {}
  const void* json_ = nullptr;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  bool Parse(std::string_view text, std::string& error);
  Value Root() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct ReadFault {
  std::string message;
};
[[noreturn]] void FailType(const std::string& path, std::string_view expected, const Value& found);
[[noreturn]] void Fail(const std::string& path, std::string reason);

template <Record T>
void ReadFields(const Value& object, T& record, const std::string& path);

template <class T>
void ReadValue(const Value& v, T& value, const std::string& path) {
  if constexpr (IsOptional<T>::value) {
    typename T::value_type inner{};
    ReadValue(v, inner, path);
    value = std::move(inner);
  } else if constexpr (IsVector<T>::value) {
    if (v.Type() != Kind::Array) FailType(path, "an array", v);
    value.clear();
    for (std::size_t i = 0; i < v.Size(); ++i) {
      typename T::value_type item{};
      ReadValue(v.At(i), item, path + "[" + std::to_string(i) + "]");
      value.push_back(std::move(item));
    }
  } else if constexpr (Record<T>) {
    if (v.Type() != Kind::Object) FailType(path, "an object", v);
    ReadFields(v, value, path);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.Type() != Kind::String) FailType(path, "a string", v);
    value = v.String();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (v.Type() != Kind::Bool) FailType(path, "true or false", v);
    value = v.Bool();
  } else if constexpr (std::is_same_v<T, int>) {
    if (v.Type() != Kind::Integer && v.Type() != Kind::Number) FailType(path, "a whole number", v);
    const auto whole = v.Int();
    if (!whole) Fail(path, "expected a whole number in the int range");
    value = *whole;
  } else if constexpr (std::is_same_v<T, float>) {
    if (v.Type() != Kind::Integer && v.Type() != Kind::Number) FailType(path, "a number", v);
    const double number = v.Number();
    if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max())))
      Fail(path, "expected a finite number within the float range");
    value = static_cast<float>(number);
  } else if constexpr (NamedEnum<T>) {
    if (v.Type() != Kind::String) FailType(path, "a name", v);
    const auto parsed = EnumFromName<T>(v.String());
    if (!parsed) Fail(path, "'" + v.String() + "' is not a " + std::string(EnumNames(T{}).typeName));
    value = *parsed;
  } else {
    static_assert(!std::is_enum_v<T>, "declare the enum's value names with BB_ENUM");
    static_assert(sizeof(T) == 0, "a field is a std::string, bool, int, float, BB_ENUM enum or BB_RECORD record, "
                                  "or a std::vector or std::optional of one");
  }
}

template <Record T>
void ReadFields(const Value& object, T& record, const std::string& path) {
  ForEachField<T>([&](const auto& field) {
    const Value member = object.Member(field.name);
    if (member.Type() == Kind::Missing || member.Type() == Kind::Null) return;
    ReadValue(member, record.*field.member, path.empty() ? std::string(field.name) : path + "." + std::string(field.name));
  });
  CheckRanges(record, [&](std::string_view name, const RangeFault& fault) {
    std::string at = path.empty() ? std::string(name) : path + "." + std::string(name);
    if (fault.item != RangeFault{}.item) at += "[" + std::to_string(fault.item) + "]";
    Fail(at, fault.message);
  });
}

}  // namespace json_detail

template <Record T>
std::optional<T> ReadJson(std::string_view text, std::string* error = nullptr) {
  static_assert(CheckRecord<T>());
  std::string local;
  std::string& err = error ? *error : local;
  json_detail::Document doc;
  if (!doc.Parse(text, err)) return std::nullopt;
  T record{};
  try {
    json_detail::ReadValue(doc.Root(), record, "");
  } catch (const json_detail::ReadFault& fault) {
    err = fault.message;
    return std::nullopt;
  }
  return record;
}

}  // namespace bb::platform
