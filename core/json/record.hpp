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

#include <cstdint>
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
  std::string_view record;                // for error texts, e.g. "Preset"
  std::span<const std::string_view> names;
  Unknown unknown = Unknown::refuse;
  // The least number of values that the array form must hold; members past
  // it may be left off and count as missing.
  std::size_t min_array = 0;
};

template <class T>
using Read = Expected<T, ReadError>;

class RecordReader {
 public:
  // Binds `value` to `shape`. `notes` may be null (a value not read from text).
  [[nodiscard]] static Read<RecordReader> open(const Value& value, const RecordShape& shape,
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

  // An error about member `index`, naming it.
  [[nodiscard]] ReadError error(std::size_t index, std::string_view what) const;
  [[nodiscard]] ReadError missing_error(std::size_t index) const;
  [[nodiscard]] ReadError type_error(std::size_t index, std::string_view expected) const;

 private:
  RecordReader(const Value& value, const RecordShape& shape, const Annotations* notes)
      : value_(&value), shape_(&shape), notes_(notes) {}

  const Value* value_;
  const RecordShape* shape_;
  const Annotations* notes_;
};

// An error about `value` as a whole (its position when it was read from text).
[[nodiscard]] ReadError value_error(const Value& value, const Annotations* notes, std::string what);

// Reads an array of texts; `what` names it in errors.
[[nodiscard]] Read<std::vector<std::string>> texts_from_value(const Value& value, const Annotations* notes,
                                                              std::string_view what);

}  // namespace core::json
