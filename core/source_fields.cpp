/*
 * Converts source fields to and from JSON and checks them against the limits. Reading looks at
 * types alone, so fields that were just read still have to go through validate_source_fields. That
 * check writes the fields out again with source_fields_to_value to measure their total size.
 */
#include "core/source_fields.hpp"

#include <algorithm>

#include "core/json/canonical.hpp"
#include "core/text/utf8.hpp"

namespace core {
namespace {

constexpr std::size_t most_source_id_bytes = 100;
constexpr std::size_t most_fields = 160;
constexpr std::size_t most_name_chars = 100;
constexpr std::size_t most_value_bytes = 16'000;
// Measured on the compact text that the library file holds, escapes included.
constexpr std::size_t most_fields_text_bytes = 24'000;

// An id that is present must not be empty; only an absent one stands for no id.
bool valid_source_id(const std::string& id) {
  return !id.empty() && id.size() <= most_source_id_bytes && std::all_of(id.begin(), id.end(), is_identity_char);
}

std::size_t text_size(const SourceFields& fields) {
  std::string text;
  json::append_canonical(text, source_fields_to_value(fields));
  return text.size();
}

}  // namespace

json::Read<SourceFields> source_fields_from_value(const json::Value& value, const json::Annotations* notes) {
  if (!value.is_object())
    return unexpected(json::value_error(value, notes, "invalid type: expected an object of strings for source fields"));
  SourceFields fields;
  for (const auto& [name, item] : value.get_ref<const json::Object&>()) {
    // One member of another type refuses the whole object; no partial map is returned.
    if (!item.is_string())
      return unexpected(json::value_error(value, notes, "invalid type: expected a string in source field `" + name + "`"));
    fields.emplace(name, item.get_ref<const std::string&>());
  }
  return fields;
}

json::Value source_fields_to_value(const SourceFields& fields) {
  json::Value out = json::Value::object();
  for (const auto& [name, text] : fields) out[name] = text;
  return out;
}

bool validate_source_fields(const std::optional<std::string>& source_id, const SourceFields& fields) {
  if (source_id && !valid_source_id(*source_id)) return false;
  if (fields.size() > most_fields) return false;
  for (const auto& [name, text] : fields) {
    if (!valid_text(name, 1, most_name_chars)) return false;
    if (text.size() > most_value_bytes || !valid_free_text(text)) return false;
  }
  // Comes last because it writes out the whole map. Fields that each pass can still be too much
  // together: two values of 13,000 bytes are under 16,000 each but over 24,000 in all.
  return text_size(fields) <= most_fields_text_bytes;
}

}  // namespace core
