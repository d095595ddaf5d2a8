#include "core/records/source_fields.hpp"

#include "core/json/canonical.hpp"
#include "core/text/utf8.hpp"

namespace core::records {
namespace {

// The size of the fields as the library file writes them: a compact object
// whose escapes (a line feed or a quote counts two bytes) are part of it.
std::size_t json_bytes(const SourceFields& fields) {
  std::size_t total = 2 + (fields.empty() ? 0 : fields.size() - 1);
  for (const auto& [name, value] : fields) total += json::string_text_size(name) + 1 + json::string_text_size(value);
  return total;
}

bool valid_field(const std::string& name, const std::string& value) {
  return text::valid_text(name, 1, max_source_field_name_chars) && value.size() <= max_source_field_value_bytes &&
         text::valid_free_text(value);
}

}  // namespace

bool validate_source_fields(const std::optional<std::string>& source_id, const SourceFields& fields) {
  if (source_id && !text::is_identity_text(*source_id, 1, max_source_id_bytes)) return false;
  if (fields.size() > max_source_fields) return false;
  std::size_t bytes = 0;
  for (const auto& [name, value] : fields) {
    if (!valid_field(name, value)) return false;
    bytes += name.size() + value.size();
  }
  // No byte is written longer than six ("\u00XX"), and a field adds six
  // around its texts: a map within the limit even so needs no exact count.
  if (2 + 6 * (fields.size() + bytes) <= max_source_fields_json_bytes) return true;
  return json_bytes(fields) <= max_source_fields_json_bytes;
}

json::Read<SourceFields> source_fields_from_value(const json::Value& value, const json::Annotations* notes) {
  if (!value.is_object())
    return unexpected(json::value_error(value, notes, "invalid type: expected an object of strings for source fields"));
  if (auto dup = json::duplicate_error(value, notes)) return unexpected(std::move(*dup));
  SourceFields fields;
  for (const auto& [name, item] : value.get_ref<const json::Object&>()) {
    if (!item.is_string())
      return unexpected(
          json::value_error(value, notes, "invalid type: expected a string in source field `" + name + "`"));
    fields.emplace_hint(fields.end(), name, item.get_ref<const std::string&>());
  }
  return fields;
}

json::Read<SourceFields> source_fields_member(const json::RecordReader& record, std::size_t index) {
  const json::Value* v = record.member(index);
  if (v == nullptr) return SourceFields{};
  return source_fields_from_value(*v, record.notes());
}

// Both maps keep byte order, so each member goes in at the end.
json::Value source_fields_to_value(const SourceFields& fields) {
  json::Value out = json::Value::object();
  auto& members = out.get_ref<json::Object&>();
  for (const auto& [name, value] : fields) members.emplace_hint(members.end(), name, value);
  return out;
}

json::Value moved_source_fields_to_value(SourceFields&& fields) {
  json::Value out = json::Value::object();
  auto& members = out.get_ref<json::Object&>();
  while (!fields.empty()) {
    auto field = fields.extract(fields.begin());
    members.emplace_hint(members.end(), std::move(field.key()), std::move(field.mapped()));
  }
  return out;
}

// The map's order is the byte order of the names, the order of a value's members.
void append_source_fields_text(std::string& out, const SourceFields& fields) {
  out.push_back('{');
  for (const auto& [name, value] : fields) {
    if (out.back() != '{') out.push_back(',');
    json::append_string(out, name);
    out.push_back(':');
    json::append_string(out, value);
  }
  out.push_back('}');
}

json::Value source_id_to_value(const std::optional<std::string>& source_id) {
  if (!source_id) return nullptr;
  return *source_id;
}

}  // namespace core::records
