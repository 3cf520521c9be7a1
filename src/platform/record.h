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

// Checked wherever a record is read or written.
template <Record T>
constexpr bool CheckRecord() {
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
