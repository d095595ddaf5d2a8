#pragma once
// A record's members declared once, in a table from which its reader and its
// two writers follow.
//
// A `member` is read and written by its type: text, bool, unsigned integers
// up to the type's largest value, std::int64_t, double, std::optional of
// those (null or missing is none), lists of texts and the byte list form of
// std::vector<std::uint8_t>. A `nested` member (a record, a list of records,
// a union) gives its own read and write functions; a `custom` member's reader
// gets the record reader, for errors that name the member. Rules over the
// whole record stay with its hand-written reader, after the table's read.
//
// The value writer sets every member of a JSON value (ordered by key); the
// text writer appends the compact object in table order, the order a file
// keeps, and the canonical text writer in key order, the canonical text of
// the value written without building the value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/json/record.hpp"
#include "core/json/sorted_object.hpp"
#include "core/json/u8_list.hpp"

namespace core::json {

// A member missing from the text is refused, or takes the value a
// default-made record has.
enum class Missing { refuse, keep_default };
// A member is always written, or left out while it holds the default-made
// record's value (which a missing member reads back as).
enum class Written { always, unless_default };

namespace table_detail {

template <class T>
struct OptionalOf : std::false_type {
  using type = T;
};
template <class T>
struct OptionalOf<std::optional<T>> : std::true_type {
  using type = T;
};

template <class T>
inline constexpr bool is_optional = OptionalOf<T>::value;
// The value an optional member holds when it is set; the member's own type otherwise.
template <class T>
using Inner = typename OptionalOf<T>::type;

template <class T>
inline constexpr bool is_count = std::is_unsigned_v<T> && !std::is_same_v<T, bool>;

template <class T>
inline constexpr bool unsupported = false;

}  // namespace table_detail

template <class R, class T>
struct Member {
  std::string_view name;
  T R::*field;
  Missing missing = Missing::refuse;
  Written written = Written::always;
};

template <class R, class T>
struct Nested {
  using Inner = table_detail::Inner<T>;
  std::string_view name;
  T R::*field;
  Read<Inner> (*read)(const Value&, const Annotations*);
  Value (*write)(const Inner&);
  // The text form; when none, the canonical text of `write`'s value.
  void (*append)(std::string&, const Inner&) = nullptr;
  Missing missing = Missing::refuse;
  Written written = Written::always;
  // `write` for a record that is used up; when none, `write`.
  Value (*take)(Inner&&) = nullptr;

  // The same member with the text form `text`.
  [[nodiscard]] constexpr Nested text_by(void (*text)(std::string&, const Inner&)) const {
    Nested with = *this;
    with.append = text;
    return with;
  }
  // The same member, written from a used-up record by `taking`.
  [[nodiscard]] constexpr Nested take_by(Value (*taking)(Inner&&)) const {
    Nested with = *this;
    with.take = taking;
    return with;
  }
};

template <class R, class T>
struct Custom {
  std::string_view name;
  T R::*field;
  Read<T> (*read)(const RecordReader&, std::size_t index);
  Value (*write)(const T&);
  Written written = Written::always;
  // The text form; when none, the canonical text of `write`'s value.
  void (*append)(std::string&, const T&) = nullptr;

  // The same member with the text form `text`.
  [[nodiscard]] constexpr Custom text_by(void (*text)(std::string&, const T&)) const {
    Custom with = *this;
    with.append = text;
    return with;
  }
};

template <class R, class T>
constexpr Member<R, T> member(std::string_view name, T R::*field, Missing missing = Missing::refuse,
                              Written written = Written::always) {
  return {name, field, missing, written};
}

template <class R, class T>
constexpr Nested<R, T> nested(std::string_view name, T R::*field,
                              Read<table_detail::Inner<T>> (*read)(const Value&, const Annotations*),
                              Value (*write)(const table_detail::Inner<T>&), Missing missing = Missing::refuse,
                              Written written = Written::always) {
  return {name, field, read, write, nullptr, missing, written};
}

// A list whose items `write` writes, as the writer of a nested list member:
// `&list_to_value<item_to_value, Item>`.
template <auto write, class T>
[[nodiscard]] Value list_to_value(const std::vector<T>& items) {
  Value out = Value::array();
  auto& list = out.get_ref<Value::array_t&>();
  list.reserve(items.size());
  for (const auto& item : items) list.push_back(write(item));
  return out;
}

// The text form of such a list: `&append_list_text<append_item_text, Item>`.
template <auto append_item, class T>
void append_list_text(std::string& out, const std::vector<T>& items) {
  append_array(out, items, append_item);
}

template <class R, class T>
constexpr Custom<R, T> custom(std::string_view name, T R::*field, Read<T> (*read)(const RecordReader&, std::size_t),
                              Value (*write)(const T&), Written written = Written::always) {
  return {name, field, read, write, written, nullptr};
}

// A member's own JSON value, as the writer of a nested or custom member.
template <class T>
[[nodiscard]] Value value_of(const T& v) {
  return Value(v);
}

namespace table_detail {

// The members' places in the table, in the byte order of their names: worked
// out with the table, since a canonical text is written in that order for
// every record.
template <std::size_t N>
constexpr std::array<std::size_t, N> name_order(const std::array<std::string_view, N>& names) {
  std::array<std::size_t, N> order{};
  for (std::size_t i = 0; i < N; ++i) order[i] = i;
  for (std::size_t i = 1; i < N; ++i)
    for (std::size_t j = i; j > 0 && names[order[j]] < names[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
  return order;
}

}  // namespace table_detail

template <class R, class... Members>
struct RecordTable {
  std::string_view record;
  Unknown unknown;
  std::size_t min_array;
  std::tuple<Members...> members;
  std::array<std::string_view, sizeof...(Members)> names;
  std::array<std::size_t, sizeof...(Members)> name_order;
  std::array<Key, sizeof...(Members)> keys;

  // Only for a table with static storage: the shape refers to its names.
  [[nodiscard]] constexpr RecordShape shape() const { return {record, names, unknown, min_array, name_order}; }
};

// `record` names the type in errors; `min_array` is the least length of the
// array form, as in RecordShape.
template <class R, class... Members>
constexpr RecordTable<R, Members...> record_table(std::string_view record, Unknown unknown, std::size_t min_array,
                                                  Members... members) {
  const std::array<std::string_view, sizeof...(Members)> names{members.name...};
  return {record, unknown, min_array, {members...}, names, table_detail::name_order(names), {Key(members.name)...}};
}

namespace table_detail {

template <class R>
const R& defaults() {
  static const R made{};
  return made;
}

template <class T>
std::optional<T> fallback(Missing missing, const T& value) {
  return missing == Missing::keep_default ? std::optional<T>(value) : std::nullopt;
}

template <class T, class N>
Read<T> count(Read<N> n) {
  if (!n) return unexpected(n.take_error());
  return static_cast<T>(*n);
}

template <class T>
Read<std::optional<T>> optional_count(Read<std::optional<std::uint64_t>> n) {
  if (!n) return unexpected(n.take_error());
  if (!*n) return std::optional<T>();
  return std::optional<T>(static_cast<T>(**n));
}

template <class R, class T>
Read<T> read_value(const RecordReader& r, std::size_t i, const Member<R, T>& m) {
  [[maybe_unused]] const T& kept = defaults<R>().*m.field;
  if constexpr (is_optional<T>) {
    using U = Inner<T>;
    if constexpr (std::is_same_v<U, std::string>) return r.optional_text(i);
    else if constexpr (std::is_same_v<U, bool>) return r.optional_flag(i);
    else if constexpr (std::is_same_v<U, double>) return r.optional_float(i);
    else if constexpr (is_count<U>) return optional_count<U>(r.optional_unsigned(i, std::numeric_limits<U>::max()));
    else static_assert(unsupported<T>, "no plain reading for this optional member");
  } else if constexpr (std::is_same_v<T, std::string>) {
    return r.text(i, m.missing == Missing::keep_default ? std::optional<std::string_view>(kept) : std::nullopt);
  } else if constexpr (std::is_same_v<T, bool>) {
    return r.flag(i, fallback(m.missing, kept));
  } else if constexpr (std::is_same_v<T, double>) {
    return r.float_number(i, fallback(m.missing, kept));
  } else if constexpr (std::is_same_v<T, std::int64_t>) {
    return r.signed_number(i, fallback(m.missing, kept));
  } else if constexpr (is_count<T>) {
    return count<T>(
        r.unsigned_number(i, std::numeric_limits<T>::max(), fallback(m.missing, static_cast<std::uint64_t>(kept))));
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    const auto texts = [&](const Value& v, const Annotations* notes) { return texts_from_value(v, notes, m.name); };
    return r.nested<T>(i, texts, fallback(m.missing, kept));
  } else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
    return r.nested<T>(i, u8_list_from_value, fallback(m.missing, kept));
  } else {
    static_assert(unsupported<T>, "no plain reading for this member: make it nested");
  }
}

template <class R, class T>
Read<T> read_value(const RecordReader& r, std::size_t i, const Nested<R, T>& m) {
  if constexpr (is_optional<T>) return r.optional_nested<Inner<T>>(i, m.read);
  else return r.nested<T>(i, m.read, fallback(m.missing, defaults<R>().*m.field));
}

template <class R, class T>
Read<T> read_value(const RecordReader& r, std::size_t i, const Custom<R, T>& m) {
  return m.read(r, i);
}

template <class R, class M>
std::optional<ReadError> read_member(const RecordReader& r, std::size_t i, const M& m, R& out) {
  auto value = read_value(r, i, m);
  if (!value) return value.take_error();
  out.*m.field = std::move(value).value();
  return std::nullopt;
}

template <class R, class T>
Value member_value(const Nested<R, T>& m, const T& v) {
  if constexpr (is_optional<T>) return v ? m.write(*v) : Value();
  else return m.write(v);
}

template <class R, class T>
Value member_value(const Custom<R, T>& m, const T& v) {
  return m.write(v);
}

// A plain member goes into the object as it is, made into a Value there.
template <class T>
void add_plain(SortedObject& out, std::string_view name, const T& v) {
  if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) out.add(name, u8_list_to_value(v));
  else out.add(name, v);
}

template <class R, class T>
void add_member(SortedObject& out, const Member<R, T>& m, const T& v) {
  if constexpr (is_optional<T>) {
    if (v) add_plain(out, m.name, *v);
    else out.add(m.name, nullptr);
  } else {
    add_plain(out, m.name, v);
  }
}

template <class R, class M, class T>
void add_member(SortedObject& out, const M& m, const T& v) {
  out.add(m.name, member_value(m, v));
}

// A member of a record that is used up: texts move into the object, the
// rest goes in as `add_member` puts it.
template <class R, class T>
void add_taken_member(SortedObject& out, const Member<R, T>& m, T& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    out.add(m.name, std::move(v));
  } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
    if (v) out.add(m.name, std::move(*v));
    else out.add(m.name, nullptr);
  } else {
    add_member<R>(out, m, std::as_const(v));
  }
}

template <class R, class T>
void add_taken_member(SortedObject& out, const Nested<R, T>& m, T& v) {
  if constexpr (!is_optional<T>) {
    if (m.take != nullptr) {
      out.add(m.name, m.take(std::move(v)));
      return;
    }
  }
  add_member<R>(out, m, std::as_const(v));
}

template <class R, class M, class T>
void add_taken_member(SortedObject& out, const M& m, T& v) {
  add_member<R>(out, m, std::as_const(v));
}

template <class R, class M>
bool left_out(const M& m, const R& record) {
  return m.written == Written::unless_default && record.*m.field == defaults<R>().*m.field;
}

// A plain member's canonical text, as the canonical text of the value that
// `add_plain` puts in writes it: the kinds of number a value keeps (an
// unsigned count, a signed integer, a float) each keep their own form.
template <class T>
void append_plain(std::string& out, const T& v) {
  if constexpr (std::is_same_v<T, std::string>) append_string(out, v);
  else if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
  else if constexpr (is_count<T>) append_unsigned(out, v);
  else if constexpr (std::is_same_v<T, std::int64_t>) append_signed(out, v);
  else if constexpr (std::is_same_v<T, double>) append_float(out, v);
  else if constexpr (std::is_same_v<T, std::vector<std::string>>)
    append_array(out, v, [](std::string& o, const std::string& text) { append_string(o, text); });
  else if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>)
    append_array(out, v, [](std::string& o, std::uint8_t n) { append_unsigned(o, n); });
  else static_assert(unsupported<T>, "no plain text for this member");
}

template <class R, class T>
void append_member(ObjectText& object, const Key& key, const Member<R, T>& m, const T& v) {
  std::string& out = object.member(key);
  if constexpr (is_optional<T>) {
    if (v) append_plain(out, *v);
    else out += "null";
  } else {
    append_plain(out, v);
  }
}

template <class R, class T>
void append_member(ObjectText& object, const Key& key, const Custom<R, T>& m, const T& v) {
  std::string& out = object.member(key);
  if (m.append != nullptr) m.append(out, v);
  else append_canonical(out, m.write(v));
}

template <class R, class T>
void append_member(ObjectText& object, const Key& key, const Nested<R, T>& m, const T& v) {
  std::string& out = object.member(key);
  if constexpr (is_optional<T>) {
    if (!v) {
      out += "null";
      return;
    }
  }
  const auto& inner = [&]() -> const table_detail::Inner<T>& {
    if constexpr (is_optional<T>) return *v;
    else return v;
  }();
  if (m.append != nullptr) m.append(out, inner);
  else append_canonical(out, m.write(inner));
}

}  // namespace table_detail

// Reads the members of `table` from `r` (opened with the table's shape) into
// `out`, in table order; the first member that fails ends the read.
template <class R, class... Members>
[[nodiscard]] std::optional<ReadError> read_members(const RecordTable<R, Members...>& table, const RecordReader& r,
                                                    R& out) {
  std::optional<ReadError> error;
  std::size_t index = 0;
  std::apply([&](const auto&... m) { (void)((error = table_detail::read_member(r, index++, m, out), !error) && ...); },
             table.members);
  return error;
}

namespace table_detail {

// The record that `opened`, a reader bound to the table's shape, reads.
template <class R, class... Members>
[[nodiscard]] Read<R> read_opened(const RecordTable<R, Members...>& table, Read<RecordReader> opened) {
  CORE_TRY(const auto r, std::move(opened));
  R out;
  if (auto error = read_members(table, r, out)) return unexpected(std::move(*error));
  return out;
}

}  // namespace table_detail

// The record in `value`, as the table's shape and members read it.
template <class R, class... Members>
[[nodiscard]] Read<R> read_record(const RecordTable<R, Members...>& table, const Value& value,
                                  const Annotations* notes) {
  const RecordShape shape = table.shape();
  return table_detail::read_opened(table, RecordReader::open(value, shape, notes));
}

// The same from a value the caller gives up: its texts are moved into the
// record.
template <class R, class... Members>
[[nodiscard]] Read<R> read_record(const RecordTable<R, Members...>& table, Value&& value, const Annotations* notes) {
  const RecordShape shape = table.shape();
  return table_detail::read_opened(table, RecordReader::open_to_take(value, shape, notes));
}

namespace table_detail {

template <std::size_t I, class Table, class R, class F>
void write_if_kept(const Table& table, const R& record, F& f) {
  const auto& m = std::get<I>(table.members);
  if (!left_out(m, record)) f(m, table.keys[I]);
}

template <class R, class... Members, class F, std::size_t... I>
void written_in_name_order(const RecordTable<R, Members...>& table, const R& record, F& f, std::index_sequence<I...>) {
  using Table = RecordTable<R, Members...>;
  // One writer a member, reached by its place: n calls for a record of n
  // members, where a walk over the members for each place makes n² tests.
  static constexpr void (*writers[])(const Table&, const R&, F&) = {&write_if_kept<I, Table, R, F>...};
  for (const std::size_t index : table.name_order) writers[index](table, record, f);
}

// Calls `f(member, key)` with each member of `table` that `record` writes,
// in the byte order of the members' names.
template <class R, class... Members, class F>
void written_in_name_order(const RecordTable<R, Members...>& table, const R& record, F f) {
  written_in_name_order(table, record, f, std::index_sequence_for<Members...>());
}

// The same calls for a table known when the program is compiled: its name
// order laid out then, so that each member's writer is in line.
template <const auto& table, class R, class F, std::size_t... K>
void written_in_name_order(const R& record, F& f, std::index_sequence<K...>) {
  (write_if_kept<table.name_order[K]>(table, record, f), ...);
}

}  // namespace table_detail

// Members go in in the byte order of their names, each at the end of the
// object's map: records are written by the thousand, and a search of the map
// for every member was a good part of the writing.
template <class R, class... Members>
[[nodiscard]] Value record_to_value(const RecordTable<R, Members...>& table, const R& record) {
  SortedObject out;
  table_detail::written_in_name_order(
      table, record, [&](const auto& m, const Key&) { table_detail::add_member<R>(out, m, record.*m.field); });
  return out.take();
}

// The same from a record that is used up, whose texts move into the value:
// a value made to be stored need not copy them.
template <class R, class... Members>
[[nodiscard]] Value record_to_value(const RecordTable<R, Members...>& table, R&& record) {
  SortedObject out;
  table_detail::written_in_name_order(
      table, record, [&](const auto& m, const Key&) { table_detail::add_taken_member<R>(out, m, record.*m.field); });
  return out.take();
}

// For a table with static storage, as records are written by the thousand.
template <const auto& table, class R>
void append_canonical_record_text(std::string& out, const R& record) {
  ObjectText object(out);
  auto write = [&](const auto& m, const Key& key) { table_detail::append_member(object, key, m, record.*m.field); };
  table_detail::written_in_name_order<table>(record, write, std::make_index_sequence<table.names.size()>());
  object.close();
}

template <class R, class... Members>
void append_record_text(const RecordTable<R, Members...>& table, std::string& out, const R& record) {
  ObjectText object(out);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    const auto write = [&](const auto& m, const Key& key) {
      if (!table_detail::left_out(m, record)) table_detail::append_member(object, key, m, record.*m.field);
    };
    (write(std::get<I>(table.members), table.keys[I]), ...);
  }(std::index_sequence_for<Members...>());
  object.close();
}

}  // namespace core::json
