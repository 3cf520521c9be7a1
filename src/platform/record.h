#pragma once
// Plain records name their fields once; the XML and JSON readers and writers
// (xml_record.h, json_record.h) work from that one list.
//
//   enum class BonusType { None, ReachZone, Health };
//   BB_ENUM(BonusType, None, ReachZone, Health)          // stored by value name
//
//   struct SpawnInfo {
//     std::string prefabPath;
//     bool isLeft = true;
//     float frontBox = 0;
//     BonusType bonusType = BonusType::None;
//     std::optional<std::string> replayID;               // absent: left out
//     BB_RECORD(SpawnInfo, prefabPath, isLeft, frontBox, bonusType, replayID)
//   };
//
// BB_RECORD goes inside the struct, lists the members in file order, and
// names elements (or JSON keys) after the members and the record after the
// type. A member missing from the list is a compile error (records are plain
// aggregate structs), so a field added later cannot be forgotten; a member
// that must not be stored goes in a record of its own. BB_ENUM goes beside the
// enum, in the same namespace. An enum
// whose stored names are not its C++ names (a value stored as "NULL") spells
// them out instead:
//
//   constexpr auto EnumNames(MinibossStep) {
//     return bb::platform::MakeEnumTable<MinibossStep>(
//         "MinibossStep", {{MinibossStep::None, "None"}, {MinibossStep::Null, "NULL"}});
//   }

#include <array>
#include <cstddef>
#include <exception>
#include <limits>
#include <string>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace bb::platform {

template <class Owner, class Member>
struct RecordField {
  using Type = Member;
  std::string_view name;
  Member Owner::*member;
};

template <class Owner, class Member>
constexpr RecordField<Owner, Member> MakeRecordField(std::string_view name, Member Owner::*member) {
  return {name, member};
}

template <class E>
struct EnumValue {
  E value;
  std::string_view name;
};

template <class E, std::size_t N>
struct EnumTable {
  std::string_view typeName;
  std::array<EnumValue<E>, N> values;
};

template <class E, std::size_t N>
constexpr EnumTable<E, N> MakeEnumTable(std::string_view typeName, const EnumValue<E> (&values)[N]) {
  EnumTable<E, N> table{typeName, {}};
  for (std::size_t i = 0; i < N; ++i) table.values[i] = values[i];
  return table;
}

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires(T e) { EnumNames(e).typeName; };

template <class T>
concept Record = requires {
  { T::RecordName() } -> std::convertible_to<std::string_view>;
  T::RecordFields();
};

template <NamedEnum E>
constexpr std::string_view EnumName(E value) {
  for (const auto& v : EnumNames(E{}).values) {
    if (v.value == value) return v.name;
  }
  return {};
}

template <NamedEnum E>
constexpr std::optional<E> EnumFromName(std::string_view name) {
  for (const auto& v : EnumNames(E{}).values) {
    if (v.name == name) return v.value;
  }
  return std::nullopt;
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

namespace record_detail {

// Converts to anything: counts the members of an aggregate by trying to
// brace-initialise it with more and more of these.
struct AnyMember {
  // Only ever named in unevaluated checks; never called.
  template <class T>
  operator T() const {
    std::terminate();
  }
};

template <class T, std::size_t... I>
constexpr bool InitialisableWith(std::index_sequence<I...>) {
  return requires { T{(static_cast<void>(I), AnyMember{})...}; };
}

template <class T, std::size_t N = 0>
constexpr std::size_t MemberCount() {
  if constexpr (N > 64) {
    return N;
  } else if constexpr (InitialisableWith<T>(std::make_index_sequence<N + 1>{})) {
    return MemberCount<T, N + 1>();
  } else {
    return N;
  }
}

template <class Tuple, std::size_t... I>
constexpr bool UniqueNames(const Tuple& fields, std::index_sequence<I...>) {
  const std::array<std::string_view, sizeof...(I)> names{std::get<I>(fields).name...};
  for (std::size_t a = 0; a < names.size(); ++a) {
    for (std::size_t b = a + 1; b < names.size(); ++b) {
      if (names[a] == names[b]) return false;
    }
  }
  return true;
}

}  // namespace record_detail

template <Record T>
constexpr std::size_t ListedFieldCount() {
  return std::tuple_size_v<decltype(T::RecordFields())>;
}

// True unless a member of an aggregate record is missing from its list.
template <Record T>
constexpr bool ListsEveryMember() {
  if constexpr (std::is_aggregate_v<T>) {
    return record_detail::MemberCount<T>() == ListedFieldCount<T>();
  } else {
    return true;
  }
}

template <Record T>
constexpr bool RangesNameFields() {
  if constexpr (requires { T::RecordRanges(); }) {
    for (const auto& range : T::RecordRanges()) {
      bool found = false;
      std::apply([&](const auto&... field) { ((found = found || field.name == range.name), ...); }, T::RecordFields());
      if (!found) return false;
    }
  }
  return true;
}

// Checked wherever a record is read or written.
template <Record T>
constexpr bool CheckRecord() {
  static_assert(RangesNameFields<T>(), "BB_RANGES names a field the record does not list");
  static_assert(record_detail::UniqueNames(T::RecordFields(), std::make_index_sequence<ListedFieldCount<T>()>{}),
                "a member is listed twice in BB_RECORD");
  static_assert(ListsEveryMember<T>(), "BB_RECORD must list every member of the record");
  return true;
}

// Calls f(field) for every field, in order.
template <Record T, class F>
constexpr void ForEachField(F&& f) {
  std::apply([&](const auto&... field) { (f(field), ...); }, T::RecordFields());
}

// ---- ranges -----------------------------------------------------------------------
//
// A record may bound its numbers and lists; the readers refuse a document
// whose value lies outside (naming the field and its line or path):
//
//   BB_RANGES({.name = "count", .min = 0, .max = 256},
//             {.name = "pools", .minItems = 1, .maxItems = 16})
//
// For a number the bounds apply to its value, for a list of numbers to each
// item, and minItems / maxItems to the length of any list. Every float the
// readers take must be finite, ranged or not.

struct FieldRange {
  std::string_view name;
  double min = -std::numeric_limits<double>::max();
  double max = std::numeric_limits<double>::max();
  std::size_t minItems = 0;
  std::size_t maxItems = std::numeric_limits<std::size_t>::max();
};

template <class T>
concept RangedRecord = Record<T> && requires { T::RecordRanges(); };

// The first value of a field outside its range: why, and which item of a list.
struct RangeFault {
  std::string message;
  std::size_t item = std::numeric_limits<std::size_t>::max();  // none: the field as a whole
};

namespace record_detail {

std::string NumberText(double value);
std::string OutOfRange(const FieldRange& range, double value);
std::string ItemCountOutOfRange(const FieldRange& range, std::size_t count);

template <class V>
std::optional<RangeFault> CheckRange(const FieldRange& range, const V& value) {
  if constexpr (std::is_same_v<V, int> || std::is_same_v<V, float>) {
    const double v = static_cast<double>(value);
    if (!(v >= range.min && v <= range.max)) return RangeFault{OutOfRange(range, v)};
  } else if constexpr (IsOptional<V>::value) {
    if (value) return CheckRange(range, *value);
  } else if constexpr (IsVector<V>::value) {
    if (value.size() < range.minItems || value.size() > range.maxItems)
      return RangeFault{ItemCountOutOfRange(range, value.size())};
    if constexpr (std::is_same_v<typename V::value_type, int> || std::is_same_v<typename V::value_type, float>) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (auto fault = CheckRange(range, value[i])) {
          fault->item = i;
          return fault;
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace record_detail

// Calls fault(fieldName, RangeFault) for the first field of `record` outside its range.
template <Record T, class Fault>
void CheckRanges(const T& record, Fault&& fault) {
  if constexpr (RangedRecord<T>) {
    for (const FieldRange& range : T::RecordRanges()) {
      bool found = false;
      ForEachField<T>([&](const auto& field) {
        if (found || field.name != range.name) return;
        found = true;
        if (auto message = record_detail::CheckRange(range, record.*field.member)) fault(field.name, *message);
      });
    }
  }
}

}  // namespace bb::platform

// ---- declaration macros ---------------------------------------------------------

#define BB_RECORD_PARENS ()
#define BB_RECORD_EXPAND(...) BB_RECORD_EXPAND3(BB_RECORD_EXPAND3(BB_RECORD_EXPAND3(BB_RECORD_EXPAND3(__VA_ARGS__))))
#define BB_RECORD_EXPAND3(...) BB_RECORD_EXPAND2(BB_RECORD_EXPAND2(BB_RECORD_EXPAND2(BB_RECORD_EXPAND2(__VA_ARGS__))))
#define BB_RECORD_EXPAND2(...) BB_RECORD_EXPAND1(BB_RECORD_EXPAND1(BB_RECORD_EXPAND1(BB_RECORD_EXPAND1(__VA_ARGS__))))
#define BB_RECORD_EXPAND1(...) __VA_ARGS__
#define BB_RECORD_FOR_EACH(macro, Type, ...) \
  __VA_OPT__(BB_RECORD_EXPAND(BB_RECORD_FOR_EACH_STEP(macro, Type, __VA_ARGS__)))
#define BB_RECORD_FOR_EACH_STEP(macro, Type, first, ...) \
  macro(Type, first) __VA_OPT__(, BB_RECORD_FOR_EACH_AGAIN BB_RECORD_PARENS(macro, Type, __VA_ARGS__))
#define BB_RECORD_FOR_EACH_AGAIN() BB_RECORD_FOR_EACH_STEP

#define BB_RECORD_FIELD(Type, member) ::bb::platform::MakeRecordField(#member, &Type::member)
#define BB_RECORD(Type, ...)                                              \
  static constexpr std::string_view RecordName() { return #Type; }        \
  static constexpr auto RecordFields() {                                  \
    return std::make_tuple(BB_RECORD_FOR_EACH(BB_RECORD_FIELD, Type, __VA_ARGS__)); \
  }

#define BB_ENUM_VALUE(Type, value) ::bb::platform::EnumValue<Type>{Type::value, #value}
#define BB_ENUM(Type, ...)                                                                  \
  constexpr auto EnumNames(Type) {                                                          \
    return ::bb::platform::MakeEnumTable<Type>(#Type, {BB_RECORD_FOR_EACH(BB_ENUM_VALUE, Type, __VA_ARGS__)}); \
  }

#define BB_RANGES(...) \
  static constexpr auto RecordRanges() { return std::to_array<::bb::platform::FieldRange>({__VA_ARGS__}); }
