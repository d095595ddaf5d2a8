#include "core/presets/controls.hpp"

#include <array>

#include "core/json/object_text.hpp"

namespace core::presets {
namespace {

constexpr std::array<std::string_view, 4> binding_names{"key", "source_key", "source_action_id", "action"};
constexpr json::RecordShape binding_shape{"Binding", binding_names, json::Unknown::refuse, 4};

constexpr std::array<std::string_view, 3> controls_names{"source_device", "button_style", "bindings"};
constexpr json::RecordShape controls_shape{"Controls", controls_names, json::Unknown::refuse, 0};

json::Read<Binding> binding_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, binding_shape, notes));
  Binding b;
  CORE_TRY(b.key, r.text(0));
  CORE_TRY(b.source_key, r.text(1));
  CORE_TRY(const auto id, r.unsigned_number(2, UINT16_MAX));
  b.source_action_id = static_cast<std::uint16_t>(id);
  CORE_TRY(b.action, r.optional_text(3));
  return b;
}

void append_binding_text(std::string& out, const Binding& b) {
  json::ObjectText object(out);
  object.text(binding_names[0], b.key);
  object.text(binding_names[1], b.source_key);
  object.number(binding_names[2], b.source_action_id);
  object.text_or_null(binding_names[3], b.action);
  object.close();
}

}  // namespace

json::Read<std::size_t> binding_field(std::string_view name) { return json::member_index(binding_shape, name); }

json::Read<std::vector<Binding>> binding_list_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Binding>(value, notes, binding_from_value, "Binding");
}

json::Read<std::optional<Controls>> device_controls_from_value(const json::Value& value,
                                                               const json::Annotations* notes) {
  if (value.is_null()) return std::optional<Controls>();
  CORE_TRY(const auto r, json::RecordReader::open(value, controls_shape, notes));
  Controls c;
  CORE_TRY(c.source_device, r.text(0, ""));
  CORE_TRY(c.button_style, r.optional_text(1));
  CORE_TRY(c.bindings, r.nested(2, binding_list_from_value, std::optional(std::vector<Binding>())));
  return std::optional<Controls>(std::move(c));
}

json::Value device_controls_to_value(const Controls& controls) {
  json::Value bindings = json::Value::array();
  for (const auto& b : controls.bindings)
    bindings.push_back({{binding_names[0], b.key},
                        {binding_names[1], b.source_key},
                        {binding_names[2], b.source_action_id},
                        {binding_names[3], json::text_or_null(b.action)}});
  return {{controls_names[0], controls.source_device},
          {controls_names[1], json::text_or_null(controls.button_style)},
          {controls_names[2], std::move(bindings)}};
}

void append_device_controls_text(std::string& out, const Controls& controls) {
  json::ObjectText object(out);
  object.text(controls_names[0], controls.source_device);
  object.text_or_null(controls_names[1], controls.button_style);
  json::append_array(object.member(controls_names[2]), controls.bindings, append_binding_text);
  object.close();
}

}  // namespace core::presets
