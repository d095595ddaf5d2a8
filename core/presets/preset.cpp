#include "core/presets/preset.hpp"

#include <array>
#include <string_view>

namespace core::presets {
namespace {

constexpr std::array<std::string_view, 6> options_names{"active",        "pinned",   "pinned_breaks",
                                                        "pinned_pauses", "attached", "osc"};
constexpr json::RecordShape options_shape{"PresetOptions", options_names, json::Unknown::refuse, 0};

constexpr std::array<std::string_view, 7> preset_names{
    "id", "name", "steps", "source_id", "source_fields", "blocked_reason", "trigger"};
constexpr json::RecordShape preset_shape{"Preset", preset_names, json::Unknown::refuse, 3};

json::Read<std::vector<std::string>> preset_ids(const json::Value& value, const json::Annotations* notes) {
  return json::texts_from_value(value, notes, "attached");
}

}  // namespace

json::Read<PresetOptions> preset_options_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, options_shape, notes));
  PresetOptions o;
  CORE_TRY(o.active, r.flag(0, true));
  CORE_TRY(o.pinned, r.flag(1, false));
  CORE_TRY(o.pinned_breaks, r.flag(2, false));
  CORE_TRY(o.pinned_pauses, r.flag(3, false));
  CORE_TRY(o.attached, r.nested(4, preset_ids, std::optional(std::vector<std::string>())));
  CORE_TRY(o.osc, r.nested(5, osc_list_from_value, std::optional(std::vector<Osc>())));
  return o;
}

json::Read<Preset> preset_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, preset_shape, notes));
  Preset p;
  CORE_TRY(p.id, r.text(0));
  CORE_TRY(p.name, r.text(1));
  CORE_TRY(p.steps, r.nested<std::vector<Step>>(2, steps_from_value));
  CORE_TRY(p.source_id, r.optional_text(3));
  CORE_TRY(p.source_fields, r.nested(4, records::source_fields_from_value, std::optional(records::SourceFields())));
  CORE_TRY(p.blocked_reason, r.optional_text(5));
  CORE_TRY(p.trigger, r.nested(6, preset_options_from_value, std::optional(PresetOptions())));
  return p;
}

json::Value preset_trigger_to_value(const PresetOptions& trigger) {
  json::Value osc = json::Value::array();
  for (const auto& message : trigger.osc) osc.push_back(osc_to_value(message));
  return {{"active", trigger.active},
          {"pinned", trigger.pinned},
          {"pinned_breaks", trigger.pinned_breaks},
          {"pinned_pauses", trigger.pinned_pauses},
          {"attached", trigger.attached},
          {"osc", std::move(osc)}};
}

json::Value preset_to_value(const Preset& preset) {
  json::Value steps = json::Value::array();
  for (const auto& step : preset.steps) steps.push_back(step_to_value(step));
  return {{"id", preset.id},
          {"name", preset.name},
          {"steps", std::move(steps)},
          {"source_id", json::text_or_null(preset.source_id)},
          {"source_fields", records::source_fields_to_value(preset.source_fields)},
          {"blocked_reason", json::text_or_null(preset.blocked_reason)},
          {"trigger", preset_trigger_to_value(preset.trigger)}};
}

}  // namespace core::presets
