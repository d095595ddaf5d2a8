/*
 * Reads and writes the trigger settings through a single table that ties each JSON name to its
 * struct field. Reading, writing, text output and the lookup of a member by name all use that
 * table, so they agree on the names.
 */
#include "core/presets/trigger_settings.hpp"

#include "core/json/record_table.hpp"

namespace core::presets {
namespace {

using json::Missing;
using json::Written;

// Every member may be missing; the writers leave out the members that were
// added later while they hold their defaults.
template <class T>
constexpr auto setting(std::string_view name, T TriggerSettings::*field, Written written = Written::always) {
  // A member missing from the input keeps the value the struct starts with, so older settings
  // without the later members still read.
  return json::member(name, field, Missing::keep_default, written);
}

// Members marked `unless_default` appear in the output only once they differ from their default. A
// new setting needs an entry here to be read or written at all, and unknown names are refused.
constexpr auto table = json::record_table<TriggerSettings>(
    "TriggerSettings", json::Unknown::refuse, 0, setting("all_presets", &TriggerSettings::all_presets),
    setting("external_sampler", &TriggerSettings::external_sampler),
    setting("sample_device_audio", &TriggerSettings::sample_device_audio, Written::unless_default),
    setting("accompany_devices", &TriggerSettings::accompany_devices, Written::unless_default),
    setting("devices_only", &TriggerSettings::devices_only, Written::unless_default),
    setting("between_presets_ms", &TriggerSettings::between_presets_ms),
    setting("component_order", &TriggerSettings::component_order),
    setting("after_component_ms", &TriggerSettings::after_component_ms),
    setting("serial_queue", &TriggerSettings::serial_queue), setting("wrap", &TriggerSettings::wrap),
    setting("song_select", &TriggerSettings::song_select),
    setting("selection_action", &TriggerSettings::selection_action));

}  // namespace

TriggerSettings default_trigger_settings() { return TriggerSettings{}; }

json::Read<std::size_t> trigger_settings_field(std::string_view name) {
  return json::member_index(table.shape(), name);
}

json::Read<TriggerSettings> trigger_settings_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(table, value, notes);
}

json::Value trigger_settings_to_value(const TriggerSettings& s) { return json::record_to_value(table, s); }

void append_trigger_settings_text(std::string& out, const TriggerSettings& s) {
  json::append_record_text(table, out, s);
}

}  // namespace core::presets
