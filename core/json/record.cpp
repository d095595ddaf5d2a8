/*
 * Turns a JSON object or array into typed values by a declared list of member names, with errors
 * that name the member at fault. RecordReader::open checks the form, length, repeats and unknown
 * names first; the typed getters then take a member by its index in the shape. They look it up
 * through member(), tell missing from wrongly typed, and build their errors on value_error. The
 * reader holds pointers to the value, the shape and the notes, so these must outlive it. No getter
 * may be called with an index outside the shape's names.
 */
#include "core/json/record.hpp"

#include <limits>

namespace core::json {
namespace {

std::string backticked(std::string_view name) { return "`" + std::string(name) + "`"; }

// Three names a, b and c come out as `a`, `b` or `c`: the last one is joined by "or", the earlier
// ones by commas. A single name stands alone.
std::string known_members(const RecordShape& shape) {
  std::string out;
  for (std::size_t i = 0; i < shape.names.size(); ++i) {
    if (i > 0) out += i + 1 == shape.names.size() ? " or " : ", ";
    out += backticked(shape.names[i]);
  }
  return out;
}

std::string type_name(const Value& v) {
  // Floats are numbers too, so they must be tested before the general number test or they would be
  // reported as integers.
  if (v.is_number_float()) return "float";
  if (v.is_number()) return "integer";
  return v.type_name();
}

}  // namespace

// The error for the first member given twice in `object`, when the text had one.
std::optional<ReadError> duplicate_error(const Value& object, const Annotations* notes) {
  // An object holds one member per key, so a repeat in the text can be learned only from the
  // notes.
  if (notes == nullptr) return std::nullopt;
  const auto* dup = notes->duplicate_in(object);
  if (dup == nullptr) return std::nullopt;
  return ReadError{"duplicate field " + backticked(dup->key), notes->position_at(dup->offset)};
}

namespace {

std::optional<std::size_t> declared_index(const RecordShape& shape, std::string_view name) {
  for (std::size_t i = 0; i < shape.names.size(); ++i)
    if (shape.names[i] == name) return i;
  return std::nullopt;
}

}  // namespace

Read<std::size_t> member_index(const RecordShape& shape, std::string_view name) {
  if (const auto index = declared_index(shape, name)) return *index;
  // The position stays empty because only the name and shape are known here; place_members takes
  // just the text and adds the record's position.
  return unexpected(ReadError{"unknown field " + backticked(name) + ", expected " + known_members(shape), {}});
}

ReadError value_error(const Value& value, const Annotations* notes, std::string what) {
  return ReadError{std::move(what), notes != nullptr ? notes->position_of(value) : Position{}};
}

Read<RecordReader> RecordReader::open(const Value& value, const RecordShape& shape, const Annotations* notes) {
  // Records are read by the thousand: the name becomes a text only for a message.
  const auto record = [&] { return std::string(shape.record); };
  // An array skips place_members, so placed_ stays false and member() indexes the array itself.
  // With three names and min_array 2, lengths 2 and 3 pass, while 1 and 4 are refused; at length 2
  // the third member counts as missing.
  if (value.is_array()) {
    const auto n = value.get_ref<const Array&>().size();
    if (n < shape.min_array || n > shape.names.size())
      return unexpected(value_error(value, notes,
                                    "invalid length " + std::to_string(n) + ", expected " + record() + " with " +
                                        std::to_string(shape.names.size()) + " elements"));
    return RecordReader(value, shape, notes);
  }
  if (!value.is_object())
    return unexpected(value_error(value, notes, "invalid type: " + type_name(value) + ", expected " + record()));
  // This comes before place_members, so a record with both a repeated and an unknown member
  // reports the repeat. The position is that of the repeat, not of the record.
  if (notes != nullptr) {
    // A skipped member may repeat; only a declared one refuses the record.
    const auto* dup =
        shape.unknown == Unknown::refuse ? notes->duplicate_in(value) : notes->duplicate_in(value, shape.names);
    if (dup != nullptr)
      return unexpected(ReadError{"duplicate field " + backticked(dup->key), notes->position_at(dup->offset)});
  }
  RecordReader reader(value, shape, notes);
  // The pointers this fills in lead into the value and not into the reader, so they stay good when
  // the reader is returned.
  if (auto error = reader.place_members()) return unexpected(std::move(*error));
  return reader;
}

std::optional<ReadError> RecordReader::place_members() {
  const RecordShape& shape = *shape_;
  const auto unknown = [&](std::string_view name) -> std::optional<ReadError> {
    if (shape.unknown == Unknown::skip) return std::nullopt;
    // Called only for a name that is not in the shape, so member_index is sure to hold an error
    // here.
    return value_error(*value_, notes_, member_index(shape, name).take_error().what);
  };
  const auto& members = value_->get_ref<const Object&>();
  placed_ = shape.names.size() <= placed_names;
  if (!placed_ || shape.name_order.empty()) {
    // A shape too large for the pointer table that also skips unknown members has nothing to store
    // or refuse. When it refuses them, the walk below still runs, only to check the names.
    if (!placed_ && shape.unknown == Unknown::skip) return std::nullopt;
    for (const auto& [name, member] : members) {
      const auto index = declared_index(shape, name);
      if (!index) {
        if (auto error = unknown(name)) return error;
      } else if (placed_) {
        members_[*index] = &member;
      }
    }
    return std::nullopt;
  }
  // Both in byte order: each name is passed once.
  std::size_t next = 0;
  for (const auto& [name, member] : members) {
    while (next < shape.name_order.size() && shape.names[shape.name_order[next]] < std::string_view(name)) ++next;
    if (next < shape.name_order.size() && shape.names[shape.name_order[next]] == name) {
      members_[shape.name_order[next++]] = &member;
    } else if (auto error = unknown(name)) {
      return error;
    }
  }
  return std::nullopt;
}

Read<RecordReader> RecordReader::open_to_take(Value& value, const RecordShape& shape, const Annotations* notes) {
  auto reader = open(value, shape, notes);
  // Set only once open has succeeded, so a refused value still has all its texts.
  if (reader) reader->taking_ = true;
  return reader;
}

std::string RecordReader::text_of(const Value& v) const {
  // `v` is a member of the value the caller gave up.
  if (taking_) return std::move(const_cast<Value&>(v).get_ref<std::string&>());
  return v.get_ref<const std::string&>();
}

Value* member_of(Value& record, const RecordShape& shape, std::size_t index) {
  // The record must be an array or an object: any other type gives a null pointer that is
  // dereferenced below.
  if (record.is_array()) {
    auto& items = *record.get_ptr<Array*>();
    return index < items.size() ? &items[index] : nullptr;
  }
  auto& members = *record.get_ptr<Object*>();
  const auto it = members.find(shape.names[index]);
  return it == members.end() ? nullptr : &it->second;
}

const Value* RecordReader::member(std::size_t index) const {
  // A declared member that the object lacks was never filled in and is still null, which is the
  // sign for missing.
  if (placed_) return members_[index];
  // The lookup changes nothing; it is shared with the mutable form.
  return member_of(const_cast<Value&>(*value_), *shape_, index);
}

ReadError RecordReader::error(std::size_t index, std::string_view what) const {
  // The position is that of the whole record; the member is told only by its name in the text.
  return value_error(*value_, notes_, std::string(what) + " in " + backticked(shape_->names[index]));
}

ReadError RecordReader::missing_error(std::size_t index) const {
  return value_error(*value_, notes_, "missing field " + backticked(shape_->names[index]));
}

ReadError RecordReader::type_error(std::size_t index, std::string_view expected) const {
  const Value* v = member(index);
  return error(index,
               "invalid type: " + (v ? type_name(*v) : std::string("nothing")) + ", expected " + std::string(expected));
}

Read<const Value*> RecordReader::required(std::size_t index) const {
  const Value* v = member(index);
  // A JSON null is present and passes; only an absent member is refused.
  if (v == nullptr) return unexpected(missing_error(index));
  return v;
}

Read<std::string> RecordReader::text(std::size_t index, std::optional<std::string_view> missing) const {
  const Value* v = member(index);
  // The default stands in for an absent member only. A null is present, so it goes on to the type
  // check and is refused.
  if (v == nullptr) {
    if (missing) return std::string(*missing);
    return unexpected(missing_error(index));
  }
  if (!v->is_string()) return unexpected(type_error(index, "a string"));
  return text_of(*v);
}

Read<std::optional<std::string>> RecordReader::optional_text(std::size_t index) const {
  const Value* v = member(index);
  if (v == nullptr || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return unexpected(type_error(index, "a string or null"));
  return std::optional<std::string>(text_of(*v));
}

Read<bool> RecordReader::flag(std::size_t index, std::optional<bool> missing) const {
  const Value* v = member(index);
  if (v == nullptr) {
    if (missing) return *missing;
    return unexpected(missing_error(index));
  }
  if (!v->is_boolean()) return unexpected(type_error(index, "a boolean"));
  return v->get_ref<const bool&>();
}

Read<std::optional<bool>> RecordReader::optional_flag(std::size_t index) const {
  const Value* v = member(index);
  if (v == nullptr || v->is_null()) return std::optional<bool>();
  if (!v->is_boolean()) return unexpected(type_error(index, "a boolean or null"));
  return std::optional<bool>(v->get_ref<const bool&>());
}

Read<std::uint64_t> RecordReader::unsigned_number(std::size_t index, std::uint64_t most,
                                                  std::optional<std::uint64_t> missing) const {
  const Value* v = member(index);
  if (v == nullptr) {
    // The default is returned as it is, without being held against `most`.
    if (missing) return *missing;
    return unexpected(missing_error(index));
  }
  if (number_kind(*v) != NumberKind::unsigned_integer) return unexpected(type_error(index, "an unsigned integer"));
  // The number is read by the type it is stored as, since a reference of the wrong type cannot be
  // taken.
  const auto n = v->is_number_unsigned() ? v->get_ref<const std::uint64_t&>()
                                         : static_cast<std::uint64_t>(v->get_ref<const std::int64_t&>());
  // With `most` at 255, 255 passes and 256 is refused, so callers can narrow the result to the
  // type whose limit they gave without losing digits.
  if (n > most)
    return unexpected(
        error(index, "invalid value: integer " + std::to_string(n) + ", expected at most " + std::to_string(most)));
  return n;
}

Read<std::optional<std::uint64_t>> RecordReader::optional_unsigned(std::size_t index, std::uint64_t most) const {
  const Value* v = member(index);
  if (v == nullptr || v->is_null()) return std::optional<std::uint64_t>();
  // Absent and null are already dealt with, so what can fail here is the type or the limit.
  auto n = unsigned_number(index, most);
  if (!n) return unexpected(n.take_error());
  return std::optional<std::uint64_t>(*n);
}

Read<std::int64_t> RecordReader::signed_number(std::size_t index, std::optional<std::int64_t> missing) const {
  const Value* v = member(index);
  if (v == nullptr) {
    if (missing) return *missing;
    return unexpected(missing_error(index));
  }
  if (v->is_number_integer()) return v->get_ref<const std::int64_t&>();
  if (v->is_number_unsigned()) {
    const auto n = v->get_ref<const std::uint64_t&>();
    if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(n);
    return unexpected(error(index, "invalid value: integer " + std::to_string(n) + ", expected i64"));
  }
  // Floats end here even when whole, such as 2.0.
  return unexpected(type_error(index, "an integer"));
}

Read<double> RecordReader::float_number(std::size_t index, std::optional<double> missing) const {
  const Value* v = member(index);
  if (v == nullptr) {
    if (missing) return *missing;
    return unexpected(missing_error(index));
  }
  if (!v->is_number()) return unexpected(type_error(index, "a number"));
  if (v->is_number_float()) return v->get_ref<const double&>();
  // Integers beyond 2^53 may be rounded to a double near them.
  if (v->is_number_unsigned()) return static_cast<double>(v->get_ref<const std::uint64_t&>());
  return static_cast<double>(v->get_ref<const std::int64_t&>());
}

Read<std::optional<double>> RecordReader::optional_float(std::size_t index) const {
  const Value* v = member(index);
  if (v == nullptr || v->is_null()) return std::optional<double>();
  auto d = float_number(index);
  if (!d) return unexpected(d.take_error());
  return std::optional<double>(*d);
}

Read<std::vector<std::string>> texts_from_value(const Value& value, const Annotations* notes, std::string_view what) {
  if (!value.is_array())
    return unexpected(value_error(
        value, notes, "invalid type: " + type_name(value) + ", expected a list of strings for " + std::string(what)));
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value.get_ref<const Array&>()) {
    // One item of another type refuses the whole list, and the error gives the list's position,
    // not the item's. An empty array gives an empty list.
    if (!item.is_string())
      return unexpected(value_error(
          value, notes, "invalid type: " + type_name(item) + ", expected a string in " + std::string(what)));
    // Texts are copied here, also when the list belongs to a record opened by open_to_take.
    out.push_back(item.get_ref<const std::string&>());
  }
  return out;
}

}  // namespace core::json
