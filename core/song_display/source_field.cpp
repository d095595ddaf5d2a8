/*
 * Holds the lenient reading in one place: whatever is missing, unreadable or of the wrong type
 * comes out as null, nothing or nullptr, so the record readers need no error paths.
 */
#include "core/song_display/source_field.hpp"

#include <cassert>

#include "core/json/reader.hpp"
#include "core/records/source_fields.hpp"

namespace core::song_display {

json::Value source_field_json(const records::SourceFields& fields, std::string_view key) {
  const auto field = fields.find(key);
  if (field == fields.end()) return nullptr;
  auto value = json::read(field->second, records::max_source_field_value_bytes);
  // The reader's error is dropped, so a caller cannot tell a broken text from a missing key, or
  // from a field that holds the JSON text null.
  if (!value) return nullptr;
  return std::move(value).value();
}

std::optional<json::RecordReader> open_object(const json::Value& value, const json::RecordShape& shape) {
  assert(shape.unknown == json::Unknown::skip);
  if (!value.is_object()) return std::nullopt;
  // Without annotations and with unknown members skipped, every object opens.
  auto record = json::RecordReader::open(value, shape);
  assert(record.ok());
  return std::move(record).value();
}

const std::string* as_text(const json::Value* value) {
  if (value == nullptr) return nullptr;
  return value->get_ptr<const std::string*>();
}

}  // namespace core::song_display
