/*
 * Turns device controls and their bindings to and from JSON through two constexpr record tables,
 * shared by the readers and the writers. Reading controls hands `bindings` to the list reader,
 * which reads each element with the binding table. Writing takes the same path, either into a JSON
 * value or straight onto the end of a text. Only shapes and number widths are judged here.
 */
#include "core/presets/controls.hpp"

#include "core/json/record_table.hpp"

namespace core::presets {
namespace {

using json::Missing;

// The order here fixes both the array form and the positions that `binding_field` gives, so
// `source_action_id` is 2. Moving a member changes the meaning of arrays already written.
constexpr auto binding_table = json::record_table<Binding>(
    "Binding", json::Unknown::refuse, 4, json::member("key", &Binding::key),
    json::member("source_key", &Binding::source_key), json::member("source_action_id", &Binding::source_action_id),
    json::member("action", &Binding::action));

json::Read<Binding> binding_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(binding_table, value, notes);
}

json::Value binding_to_value(const Binding& b) { return json::record_to_value(binding_table, b); }

void append_binding_text(std::string& out, const Binding& b) { json::append_record_text(binding_table, out, b); }

constexpr auto controls_table =
    json::record_table<Controls>("Controls", json::Unknown::refuse, 0,
                                 json::member("source_device", &Controls::source_device, Missing::keep_default),
                                 json::member("button_style", &Controls::button_style),
                                 json::nested("bindings", &Controls::bindings, binding_list_from_value,
                                              &json::list_to_value<binding_to_value, Binding>, Missing::keep_default)
                                     .text_by(&json::append_list_text<append_binding_text, Binding>));

}  // namespace

json::Read<std::size_t> binding_field(std::string_view name) { return json::member_index(binding_table.shape(), name); }

json::Read<std::vector<Binding>> binding_list_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Binding>(value, notes, binding_from_value, "Binding");
}

json::Read<std::optional<Controls>> device_controls_from_value(const json::Value& value,
                                                               const json::Annotations* notes) {
  // Null and an empty object differ: null gives no controls at all, while `{}` gives controls with
  // every member at its default.
  if (value.is_null()) return std::optional<Controls>();
  CORE_TRY(auto controls, json::read_record(controls_table, value, notes));
  return std::optional<Controls>(std::move(controls));
}

json::Value device_controls_to_value(const Controls& controls) {
  return json::record_to_value(controls_table, controls);
}

void append_device_controls_text(std::string& out, const Controls& controls) {
  json::append_record_text(controls_table, out, controls);
}

}  // namespace core::presets
