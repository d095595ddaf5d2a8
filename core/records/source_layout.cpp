/*
 * Reads, writes and checks the field layout of an import source. A layout taken in passes from
 * JSON through the table into a struct, then through the value rules, and last through the
 * comparison of its key with its own id.
 */
#include "core/records/source_layout.hpp"

#include "core/json/record_table.hpp"
#include "core/records/messages.hpp"
#include "core/text/uuid.hpp"

namespace core::records {
namespace {

// The array form must hold every value.
constexpr auto table = json::record_table<SourceLayout>(
    "SourceLayout", json::Unknown::refuse, 3, json::member("id", &SourceLayout::id),
    json::member("source_id", &SourceLayout::source_id),
    json::nested("source_fields", &SourceLayout::source_fields, source_fields_from_value, source_fields_to_value));

}  // namespace

json::Read<SourceLayout> load_source_layout(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(table, value, notes);
}

json::Value source_layout_to_value(const SourceLayout& layout) { return json::record_to_value(table, layout); }

Result<void> validate_source_layout(const SourceLayout& layout) {
  // The source pair is held to the same function, and so the same limits, as a song's.
  if (!text::is_uuid_text(layout.id) || !validate_source_fields(layout.source_id, layout.source_fields))
    return fail(messages::source_layout_invalid);
  return ok();
}

Result<SourceLayout> check_source_layout_item(std::string_view item_key, const json::Value& value,
                                              const json::Annotations* notes) {
  auto layout = load_source_layout(value, notes);
  // The reader's own error is dropped, so an unreadable layout and one that breaks a rule give the
  // same message.
  if (!layout) return fail(messages::source_layout_invalid);
  CORE_CHECK(validate_source_layout(*layout));
  // The id has passed the UUID check by now, so a key of just the prefix cannot match.
  if (item_key != std::string(source_layout_prefix) + layout->id) return fail(messages::source_layout_identity_differs);
  return std::move(layout).value();
}

}  // namespace core::records
