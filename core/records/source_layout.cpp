#include "core/records/source_layout.hpp"

#include <array>

#include "core/records/messages.hpp"
#include "core/text/uuid.hpp"

namespace core::records {
namespace {

enum Member : std::size_t { id, source_id, source_fields };

constexpr std::array<std::string_view, 3> names = {"id", "source_id", "source_fields"};

constexpr json::RecordShape shape{"SourceLayout", names, json::Unknown::refuse, names.size()};

}  // namespace

json::Read<SourceLayout> load_source_layout(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  SourceLayout layout;
  CORE_TRY(layout.id, r.text(id));
  CORE_TRY(layout.source_id, r.optional_text(source_id));
  if (!r.has(source_fields)) return unexpected(r.missing_error(source_fields));
  CORE_TRY(layout.source_fields, source_fields_member(r, source_fields));
  return layout;
}

json::Value source_layout_to_value(const SourceLayout& layout) {
  json::Value out = json::Value::object();
  out["id"] = layout.id;
  out["source_id"] = source_id_to_value(layout.source_id);
  out["source_fields"] = source_fields_to_value(layout.source_fields);
  return out;
}

Result<void> validate_source_layout(const SourceLayout& layout) {
  if (!text::is_uuid_text(layout.id) || !validate_source_fields(layout.source_id, layout.source_fields))
    return fail(messages::source_layout_invalid);
  return ok();
}

Result<SourceLayout> check_source_layout_item(std::string_view item_key, const json::Value& value,
                                              const json::Annotations* notes) {
  auto layout = load_source_layout(value, notes);
  if (!layout) return fail(messages::source_layout_invalid);
  CORE_CHECK(validate_source_layout(*layout));
  if (item_key != std::string(source_layout_prefix) + layout->id) return fail(messages::source_layout_identity_differs);
  return std::move(layout).value();
}

}  // namespace core::records
