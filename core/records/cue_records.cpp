#include "core/records/cue_records.hpp"

#include <array>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/json/u8_list.hpp"

namespace core::records {
namespace {

constexpr std::array<std::string_view, 3> transfer_names{"id", "from", "to"};
constexpr json::RecordShape transfer_shape{"Transfer", transfer_names};
constexpr std::array<std::string_view, 3> ownership_names{"root", "transfers", "conflict"};
constexpr json::RecordShape ownership_shape{"Ownership", ownership_names};
constexpr std::array<std::string_view, 2> binding_names{"group", "ownership"};
constexpr json::RecordShape binding_shape{"CueBinding", binding_names};
constexpr std::array<std::string_view, 5> step_names{"preset_id", "preset_name", "device", "at_ms", "bytes"};
constexpr json::RecordShape step_shape{"PlannedStep", step_names};
constexpr std::array<std::string_view, 4> rehearsal_names{"request_id", "song_id", "title", "steps"};
constexpr json::RecordShape rehearsal_shape{"Rehearsal", rehearsal_names};

json::Read<Transfer> read_transfer(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, transfer_shape, notes));
  Transfer t;
  CORE_TRY(t.id, r.text(0));
  CORE_TRY(t.from, r.text(1));
  CORE_TRY(t.to, r.text(2));
  return t;
}

json::Read<PlannedStep> read_planned_step(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, step_shape, notes));
  PlannedStep s;
  CORE_TRY(s.preset_id, r.text(0));
  CORE_TRY(s.preset_name, r.text(1));
  CORE_TRY(s.device, r.text(2));
  CORE_TRY(const auto at, r.unsigned_number(3, UINT32_MAX));
  s.at_ms = static_cast<std::uint32_t>(at);
  CORE_TRY(s.bytes, r.nested<std::vector<std::uint8_t>>(4, json::u8_list_from_value));
  return s;
}

json::Read<Rehearsal> read_rehearsal(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, rehearsal_shape, notes));
  Rehearsal run;
  CORE_TRY(run.request_id, r.text(0));
  CORE_TRY(run.song_id, r.text(1));
  CORE_TRY(run.title, r.text(2));
  CORE_TRY(run.steps, r.nested<std::vector<PlannedStep>>(3, read_planned_steps));
  return run;
}

void append_step_text(std::string& out, const PlannedStep& step) {
  json::ObjectText o(out);
  o.text("preset_id", step.preset_id);
  o.text("preset_name", step.preset_name);
  o.text("device", step.device);
  o.number("at_ms", step.at_ms);
  json::append_canonical(o.member("bytes"), json::u8_list_to_value(step.bytes));
  o.close();
}

}  // namespace

json::Read<std::vector<Transfer>> read_transfers(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Transfer>(value, notes, read_transfer, "Transfer");
}

json::Read<Ownership> read_ownership(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, ownership_shape, notes));
  Ownership o;
  CORE_TRY(o.root, r.text(0));
  CORE_TRY(o.transfers, r.nested<std::vector<Transfer>>(1, read_transfers));
  CORE_TRY(o.conflict, r.flag(2, false));
  return o;
}

json::Read<std::optional<CueBinding>> read_cue_binding(const json::Value& value, const json::Annotations* notes) {
  if (value.is_null()) return std::optional<CueBinding>();
  CORE_TRY(const auto r, json::RecordReader::open(value, binding_shape, notes));
  CueBinding b;
  CORE_TRY(b.group, r.text(0));
  CORE_TRY(b.ownership, r.nested<Ownership>(1, read_ownership));
  return std::optional<CueBinding>(std::move(b));
}

json::Read<std::vector<PlannedStep>> read_planned_steps(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<PlannedStep>(value, notes, read_planned_step, "PlannedStep");
}

json::Read<std::vector<Rehearsal>> read_rehearsals(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Rehearsal>(value, notes, read_rehearsal, "Rehearsal");
}

void append_ownership_text(std::string& out, const Ownership& ownership) {
  json::ObjectText o(out);
  o.text("root", ownership.root);
  json::append_array(o.member("transfers"), ownership.transfers, [](std::string& s, const Transfer& t) {
    json::ObjectText to(s);
    to.text("id", t.id);
    to.text("from", t.from);
    to.text("to", t.to);
    to.close();
  });
  if (ownership.conflict) o.flag("conflict", true);
  o.close();
}

void append_cue_binding_text(std::string& out, const CueBinding& binding) {
  json::ObjectText b(out);
  b.text("group", binding.group);
  append_ownership_text(b.member("ownership"), binding.ownership);
  b.close();
}

void append_rehearsals_text(std::string& out, const std::vector<Rehearsal>& rehearsals) {
  json::append_array(out, rehearsals, [](std::string& s, const Rehearsal& run) {
    json::ObjectText r(s);
    r.text("request_id", run.request_id);
    r.text("song_id", run.song_id);
    r.text("title", run.title);
    json::append_array(r.member("steps"), run.steps, append_step_text);
    r.close();
  });
}

json::Value rehearsal_to_value(const Rehearsal& rehearsal) {
  json::Value steps = json::Value::array();
  for (const PlannedStep& step : rehearsal.steps)
    steps.push_back({{"at_ms", step.at_ms},
                     {"bytes", step.bytes},
                     {"device", step.device},
                     {"preset_id", step.preset_id},
                     {"preset_name", step.preset_name}});
  return {{"request_id", rehearsal.request_id},
          {"song_id", rehearsal.song_id},
          {"steps", std::move(steps)},
          {"title", rehearsal.title}};
}

}  // namespace core::records
