#include "core/presets/trigger_settings.hpp"

#include <array>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/json/u8_list.hpp"

namespace core::presets {
namespace {

// Positions of the members in declared order.
namespace field {
enum : std::size_t {
  all_presets,
  external_sampler,
  sample_device_audio,
  accompany_devices,
  devices_only,
  between_presets_ms,
  component_order,
  after_component_ms,
  serial_queue,
  wrap,
  song_select,
  selection_action,
};
}  // namespace field

constexpr std::array<std::string_view, 12> names{
    "all_presets",     "external_sampler",   "sample_device_audio", "accompany_devices",
    "devices_only",    "between_presets_ms", "component_order",     "after_component_ms",
    "serial_queue",    "wrap",               "song_select",         "selection_action"};
constexpr json::RecordShape shape{"TriggerSettings", names, json::Unknown::refuse, 0};

json::Read<std::vector<std::string>> device_ids(const json::Value& value, const json::Annotations* notes) {
  return json::texts_from_value(value, notes, "accompany_devices");
}

}  // namespace

TriggerSettings default_trigger_settings() { return TriggerSettings{}; }

json::Read<std::size_t> trigger_settings_field(std::string_view name) { return json::member_index(shape, name); }

json::Read<TriggerSettings> trigger_settings_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  const TriggerSettings d = default_trigger_settings();
  TriggerSettings s;
  CORE_TRY(s.all_presets, r.flag(field::all_presets, d.all_presets));
  CORE_TRY(s.external_sampler, r.flag(field::external_sampler, d.external_sampler));
  CORE_TRY(s.sample_device_audio, r.flag(field::sample_device_audio, d.sample_device_audio));
  CORE_TRY(s.accompany_devices, r.nested(field::accompany_devices, device_ids, std::optional(d.accompany_devices)));
  CORE_TRY(s.devices_only, r.flag(field::devices_only, d.devices_only));
  CORE_TRY(s.between_presets_ms, r.unsigned_number(field::between_presets_ms, UINT32_MAX, d.between_presets_ms));
  CORE_TRY(s.component_order,
           r.nested(field::component_order, json::u8_list_from_value, std::optional(d.component_order)));
  CORE_TRY(s.after_component_ms, r.unsigned_number(field::after_component_ms, UINT32_MAX, d.after_component_ms));
  CORE_TRY(s.serial_queue, r.flag(field::serial_queue, d.serial_queue));
  CORE_TRY(s.wrap, r.flag(field::wrap, d.wrap));
  CORE_TRY(s.song_select, r.flag(field::song_select, d.song_select));
  CORE_TRY(s.selection_action, r.flag(field::selection_action, d.selection_action));
  return s;
}

json::Value trigger_settings_to_value(const TriggerSettings& s) {
  json::Value out = {{names[field::all_presets], s.all_presets},
                     {names[field::external_sampler], s.external_sampler},
                     {names[field::between_presets_ms], s.between_presets_ms},
                     {names[field::component_order], json::u8_list_to_value(s.component_order)},
                     {names[field::after_component_ms], s.after_component_ms},
                     {names[field::serial_queue], s.serial_queue},
                     {names[field::wrap], s.wrap},
                     {names[field::song_select], s.song_select},
                     {names[field::selection_action], s.selection_action}};
  if (s.sample_device_audio) out[names[field::sample_device_audio]] = true;
  if (!s.accompany_devices.empty()) out[names[field::accompany_devices]] = s.accompany_devices;
  if (s.devices_only) out[names[field::devices_only]] = true;
  return out;
}

void append_trigger_settings_text(std::string& out, const TriggerSettings& s) {
  json::ObjectText object(out);
  object.flag(names[field::all_presets], s.all_presets);
  object.flag(names[field::external_sampler], s.external_sampler);
  if (s.sample_device_audio) object.flag(names[field::sample_device_audio], true);
  if (!s.accompany_devices.empty()) json::append_canonical(object.member(names[field::accompany_devices]), s.accompany_devices);
  if (s.devices_only) object.flag(names[field::devices_only], true);
  object.number(names[field::between_presets_ms], s.between_presets_ms);
  json::append_canonical(object.member(names[field::component_order]), json::u8_list_to_value(s.component_order));
  object.number(names[field::after_component_ms], s.after_component_ms);
  object.flag(names[field::serial_queue], s.serial_queue);
  object.flag(names[field::wrap], s.wrap);
  object.flag(names[field::song_select], s.song_select);
  object.flag(names[field::selection_action], s.selection_action);
  object.close();
}

}  // namespace core::presets
