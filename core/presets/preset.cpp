/*
 * Maps presets and their options to and from JSON through two member tables. Reading, building a
 * value and writing canonical text all run over the same table, so a member added to a row takes
 * part in all three. The preset table reaches the options table through the trigger functions, and
 * uses the step, OSC and source field functions for its other nested members.
 */
#include "core/presets/preset.hpp"

#include "core/json/record_table.hpp"

namespace core::presets {
namespace {

using json::Missing;

// No value is required, so an empty object or array gives the default options. Row order is the
// order of the array form.
constexpr auto options_table = json::record_table<PresetOptions>(
    "PresetOptions", json::Unknown::refuse, 0, json::member("active", &PresetOptions::active, Missing::keep_default),
    json::member("pinned", &PresetOptions::pinned, Missing::keep_default),
    json::member("pinned_breaks", &PresetOptions::pinned_breaks, Missing::keep_default),
    json::member("pinned_pauses", &PresetOptions::pinned_pauses, Missing::keep_default),
    json::member("attached", &PresetOptions::attached, Missing::keep_default),
    json::nested("osc", &PresetOptions::osc, osc_list_from_value, &json::list_to_value<osc_to_value, Osc>,
                 Missing::keep_default));

// The first three rows are the required ones, so an optional member must not be placed among them.
// A text_by function writes its member's text directly and must give the same text as the value
// writer in its row.
constexpr auto preset_table = json::record_table<Preset>(
    "Preset", json::Unknown::refuse, 3, json::member("id", &Preset::id), json::member("name", &Preset::name),
    json::nested("steps", &Preset::steps, steps_from_value, &json::list_to_value<step_to_value, Step>)
        .text_by(&json::append_list_text<append_step_text, Step>),
    json::member("source_id", &Preset::source_id),
    json::nested("source_fields", &Preset::source_fields, records::source_fields_from_value,
                 records::source_fields_to_value, Missing::keep_default)
        .text_by(records::append_source_fields_text),
    json::member("blocked_reason", &Preset::blocked_reason),
    json::nested("trigger", &Preset::trigger, preset_options_from_value, preset_trigger_to_value, Missing::keep_default)
        .text_by(append_preset_trigger_text));

}  // namespace

json::Read<PresetOptions> preset_options_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(options_table, value, notes);
}

json::Read<Preset> preset_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(preset_table, value, notes);
}

json::Value preset_trigger_to_value(const PresetOptions& trigger) {
  return json::record_to_value(options_table, trigger);
}

json::Value preset_to_value(const Preset& preset) { return json::record_to_value(preset_table, preset); }

void append_preset_trigger_text(std::string& out, const PresetOptions& trigger) {
  // The table is a template argument here, which is why it has to be a constexpr object.
  json::append_canonical_record_text<options_table>(out, trigger);
}

void append_preset_text(std::string& out, const Preset& preset) {
  json::append_canonical_record_text<preset_table>(out, preset);
}

}  // namespace core::presets
