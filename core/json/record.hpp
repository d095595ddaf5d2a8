#pragma once
// Reading a record from a JSON value by its declared member list.
//
// A record is an object of named members, or an array of its member values in
// declared order (the writers never produce that form). A member given twice
// in the text refuses the record when the value came with annotations; an
// unknown member is refused or skipped as the record says, and a skipped
// member may be given more than once. The errors name the member and, for
// values read from text, where the record began; callers turn them into their
// own Dutch message.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace core::json {

enum class Unknown { refuse, skip };

// The declared members of one record type. `names` must have static storage.
struct RecordShape {
  std::string_view record;  // for error texts, e.g. "Preset"
  std::span<const std::string_view> names;
  Unknown unknown = Unknown::refuse;
  // The least number of values that the array form must hold; members past
  // it may be left off and count as missing.
  std::size_t min_array = 0;
  // The places of `names` in the byte order of the names, when the shape
  // knows them (a record table's does): an object's members, which come in
  // that order, are then matched to the names in one walk. Static storage.
  std::span<const std::size_t> name_order = {};
};

template <class T>
using Read = Expected<T, ReadError>;

// The index of member `name` in `shape` (whole, case-sensitive), or the
// unknown-member error that lists the shape's members in declared order.
[[nodiscard]] Read<std::size_t> member_index(const RecordShape& shape, std::string_view name);

class RecordReader {
 public:
  // Binds `value` to `shape`. `notes` may be null (a value not read from text).
  [[nodiscard]] static Read<RecordReader> open(const Value& value, const RecordShape& shape,
                                               const Annotations* notes = nullptr);
  // The same for a value the caller gives up: its texts are moved out as
  // they are read, so nothing else may read it afterwards.
  [[nodiscard]] static Read<RecordReader> open_to_take(Value& value, const RecordShape& shape,
                                                       const Annotations* notes = nullptr);

  // The value of member `index` of the shape, or nullptr when it is missing.
  [[nodiscard]] const Value* member(std::size_t index) const;
  [[nodiscard]] bool has(std::size_t index) const { return member(index) != nullptr; }
  [[nodiscard]] const Annotations* notes() const { return notes_; }

  // Typed members. A missing member takes `missing` when one is given and is
  // a missing-member error otherwise; the optional_* forms read null and a
  // missing member as none.
  [[nodiscard]] Read<std::string> text(std::size_t index, std::optional<std::string_view> missing = {}) const;
  [[nodiscard]] Read<std::optional<std::string>> optional_text(std::size_t index) const;
  [[nodiscard]] Read<bool> flag(std::size_t index, std::optional<bool> missing = {}) const;
  [[nodiscard]] Read<std::optional<bool>> optional_flag(std::size_t index) const;
  // Integers up to `most`; floats and negative numbers are refused.
  [[nodiscard]] Read<std::uint64_t> unsigned_number(std::size_t index, std::uint64_t most = UINT64_MAX,
                                                    std::optional<std::uint64_t> missing = {}) const;
  [[nodiscard]] Read<std::optional<std::uint64_t>> optional_unsigned(std::size_t index,
                                                                     std::uint64_t most = UINT64_MAX) const;
  [[nodiscard]] Read<std::int64_t> signed_number(std::size_t index, std::optional<std::int64_t> missing = {}) const;
  // Any number, integers converted.
  [[nodiscard]] Read<double> float_number(std::size_t index, std::optional<double> missing = {}) const;
  [[nodiscard]] Read<std::optional<double>> optional_float(std::size_t index) const;
  // A member that must be present, of any JSON type.
  [[nodiscard]] Read<const Value*> required(std::size_t index) const;
  // Member `index` read by `read(value, notes)`, for members that are records
  // or lists of their own. A missing member takes `missing` when one is given
  // and is a missing-member error otherwise.
  template <class T, class F>
  [[nodiscard]] Read<T> nested(std::size_t index, F&& read, std::optional<T> missing = {}) const {
    const Value* v = member(index);
    if (v == nullptr) {
      if (missing) return std::move(*missing);
      return unexpected(missing_error(index));
    }
    return read(*v, notes_);
  }
  // The same for an optional record or list: missing or null is none.
  template <class T, class F>
  [[nodiscard]] Read<std::optional<T>> optional_nested(std::size_t index, F&& read) const {
    const Value* v = member(index);
    if (v == nullptr || v->is_null()) return std::optional<T>();
    auto one = read(*v, notes_);
    if (!one) return unexpected(one.take_error());
    return std::optional<T>(std::move(one).value());
  }

  // An error about member `index`, naming it.
  [[nodiscard]] ReadError error(std::size_t index, std::string_view what) const;
  [[nodiscard]] ReadError missing_error(std::size_t index) const;
  [[nodiscard]] ReadError type_error(std::size_t index, std::string_view expected) const;

 private:
  // Shapes of up to this many names have their members found once, when
  // the reader is opened; larger ones search the object for each.
  static constexpr std::size_t placed_names = 24;

  RecordReader(const Value& value, const RecordShape& shape, const Annotations* notes)
      : value_(&value), shape_(&shape), notes_(notes) {}

  // Finds each of the object's members among the shape's names, or the
  // error for the first that is not there when the shape refuses unknown
  // members.
  [[nodiscard]] std::optional<ReadError> place_members();
  // The text `v` holds, moved out when the reader takes its value.
  [[nodiscard]] std::string text_of(const Value& v) const;

  const Value* value_;
  const RecordShape* shape_;
  const Annotations* notes_;
  bool placed_ = false;
  bool taking_ = false;
  std::array<const Value*, placed_names> members_{};
};

// Member `index` of a record value that `RecordReader::open` accepted for
// `shape`, for readers that take a member's contents over; nullptr when it
// is missing.
[[nodiscard]] Value* member_of(Value& record, const RecordShape& shape, std::size_t index);

// The error for the first member given twice in `object`, when the text it
// was read from had one (`notes` may be null: then there is none).
[[nodiscard]] std::optional<ReadError> duplicate_error(const Value& object, const Annotations* notes);

// An error about `value` as a whole (its position when it was read from text).
[[nodiscard]] ReadError value_error(const Value& value, const Annotations* notes, std::string what);

// Reads an array whose elements are records of one type, each by
// `read(element, notes)`; the first element that fails ends the read. `what`
// names the element type in errors.
template <class T, class F>
[[nodiscard]] Read<std::vector<T>> list_from_value(const Value& value, const Annotations* notes, F&& read,
                                                   std::string_view what) {
  if (!value.is_array())
    return unexpected(value_error(value, notes, "invalid type: expected a list of " + std::string(what)));
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& item : value.get_ref<const Array&>()) {
    auto one = read(item, notes);
    if (!one) return unexpected(one.take_error());
    out.push_back(std::move(one).value());
  }
  return out;
}

// The same for a list the caller gives up, each item handed to `read` to
// be taken.
template <class T, class F>
[[nodiscard]] Read<std::vector<T>> list_from_value(Value&& value, const Annotations* notes, F&& read,
                                                   std::string_view what) {
  if (!value.is_array())
    return unexpected(value_error(value, notes, "invalid type: expected a list of " + std::string(what)));
  std::vector<T> out;
  out.reserve(value.size());
  for (auto& item : value.get_ref<Array&>()) {
    auto one = read(std::move(item), notes);
    if (!one) return unexpected(one.take_error());
    out.push_back(std::move(one).value());
  }
  return out;
}

// Reads an object whose members are records of one type, each by
// `read(member, notes)`, into a map by member name; a name given twice keeps
// its later value, as the reader left it. `what` names the value type in errors.
template <class T, class F>
[[nodiscard]] Read<std::map<std::string, T>> map_from_value(const Value& value, const Annotations* notes, F&& read,
                                                            std::string_view what) {
  if (!value.is_object())
    return unexpected(value_error(value, notes, "invalid type: expected a map of " + std::string(what)));
  std::map<std::string, T> out;
  for (const auto& [key, item] : value.get_ref<const Object&>()) {
    auto one = read(item, notes);
    if (!one) return unexpected(one.take_error());
    out.emplace(key, std::move(one).value());
  }
  return out;
}

// Reads member `index` as a list whose items `read_item` reads (a callable
// from const Value& to Read<T>): missing gives the empty list; null and any
// other value that is no array refuse.
template <class T, class ReadItem>
[[nodiscard]] Read<std::vector<T>> list_member(const RecordReader& record, std::size_t index, ReadItem read_item) {
  const Value* v = record.member(index);
  if (v == nullptr) return std::vector<T>();
  if (!v->is_array()) return unexpected(record.type_error(index, "an array"));
  return list_from_value<T>(
      *v, record.notes(), [&](const Value& item, const Annotations*) { return read_item(item); }, "items");
}

// Reads an array of texts; `what` names it in errors.
[[nodiscard]] Read<std::vector<std::string>> texts_from_value(const Value& value, const Annotations* notes,
                                                              std::string_view what);

}  // namespace core::json
