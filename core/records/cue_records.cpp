/*
 * Maps the cue records to and from JSON through one constant table per record, which ties each
 * stored member name to its field. Readers, value writers and text writers go through the same
 * table, so they agree on names and order. Nested records are built from the inside out: the inner
 * table feeds a reader and two writers, and the outer table names those. A field added to a struct
 * but not to its table is neither read nor written.
 */
#include "core/records/cue_records.hpp"

#include "core/json/record_table.hpp"

namespace core::records {
namespace {

using json::Missing;
using json::Written;

// The quoted names are the stored form. A C++ field can be renamed freely, but a changed quoted
// name makes files with the old one refuse, since unknown members are not accepted.
constexpr auto transfer_table =
    json::record_table<Transfer>("Transfer", json::Unknown::refuse, 0, json::member("id", &Transfer::id),
                                 json::member("from", &Transfer::from), json::member("to", &Transfer::to));

json::Read<Transfer> read_transfer(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(transfer_table, value, notes);
}

json::Value transfer_to_value(const Transfer& transfer) { return json::record_to_value(transfer_table, transfer); }

void append_transfer_text(std::string& out, const Transfer& transfer) {
  json::append_record_text(transfer_table, out, transfer);
}

// `read_transfers` is defined further down; its declaration in the header is what lets the table
// name it here. The list has one writer for the value and one for the text, and both must give the
// same JSON. A false `conflict` is left out and reads back as false, so root "r" without
// hand-overs is written as {"root":"r","transfers":[]}.
constexpr auto ownership_table = json::record_table<Ownership>(
    "Ownership", json::Unknown::refuse, 0, json::member("root", &Ownership::root),
    json::nested("transfers", &Ownership::transfers, read_transfers, &json::list_to_value<transfer_to_value, Transfer>)
        .text_by(&json::append_list_text<append_transfer_text, Transfer>),
    json::member("conflict", &Ownership::conflict, Missing::keep_default, Written::unless_default));

// Nests the ownership through the same functions that the header offers, so it has one form inside
// a binding and on its own.
constexpr auto binding_table =
    json::record_table<CueBinding>("CueBinding", json::Unknown::refuse, 0, json::member("group", &CueBinding::group),
                                   json::nested("ownership", &CueBinding::ownership, read_ownership, ownership_to_value)
                                       .text_by(append_ownership_text));

// A step holds the preset's id and name as texts of its own, so renaming the preset later does not
// change a recorded run.
constexpr auto step_table = json::record_table<PlannedStep>(
    "PlannedStep", json::Unknown::refuse, 0, json::member("preset_id", &PlannedStep::preset_id),
    json::member("preset_name", &PlannedStep::preset_name), json::member("device", &PlannedStep::device),
    json::member("at_ms", &PlannedStep::at_ms), json::member("bytes", &PlannedStep::bytes));

json::Read<PlannedStep> read_planned_step(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(step_table, value, notes);
}

json::Value planned_step_to_value(const PlannedStep& step) { return json::record_to_value(step_table, step); }

void append_step_text(std::string& out, const PlannedStep& step) { json::append_record_text(step_table, out, step); }

// Must stand below the step functions: they are local to this file and are passed as template
// arguments, so they have to be declared by this point.
constexpr auto rehearsal_table = json::record_table<Rehearsal>(
    "Rehearsal", json::Unknown::refuse, 0, json::member("request_id", &Rehearsal::request_id),
    json::member("song_id", &Rehearsal::song_id), json::member("title", &Rehearsal::title),
    json::nested("steps", &Rehearsal::steps, read_planned_steps,
                 &json::list_to_value<planned_step_to_value, PlannedStep>)
        .text_by(&json::append_list_text<append_step_text, PlannedStep>));

json::Read<Rehearsal> read_rehearsal(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(rehearsal_table, value, notes);
}

void append_rehearsal_text(std::string& out, const Rehearsal& run) {
  json::append_record_text(rehearsal_table, out, run);
}

}  // namespace

json::Value ownership_to_value(const Ownership& ownership) { return json::record_to_value(ownership_table, ownership); }

// `notes` is handed on to the element reader, so that a member given twice inside a single
// hand-over is found too.
json::Read<std::vector<Transfer>> read_transfers(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Transfer>(value, notes, read_transfer, "Transfer");
}

json::Read<Ownership> read_ownership(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(ownership_table, value, notes);
}

json::Read<std::optional<CueBinding>> read_cue_binding(const json::Value& value, const json::Annotations* notes) {
  // Null is a successful reading that holds an empty optional. A binding that is present but
  // malformed fails in the next line instead of passing for no binding.
  if (value.is_null()) return std::optional<CueBinding>();
  CORE_TRY(auto binding, json::read_record(binding_table, value, notes));
  return std::optional<CueBinding>(std::move(binding));
}

json::Read<std::vector<PlannedStep>> read_planned_steps(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<PlannedStep>(value, notes, read_planned_step, "PlannedStep");
}

json::Read<std::vector<Rehearsal>> read_rehearsals(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Rehearsal>(value, notes, read_rehearsal, "Rehearsal");
}

void append_ownership_text(std::string& out, const Ownership& ownership) {
  json::append_record_text(ownership_table, out, ownership);
}

void append_cue_binding_text(std::string& out, const CueBinding& binding) {
  json::append_record_text(binding_table, out, binding);
}

// The runs are written in list order, each through the table that `rehearsal_to_value` also uses.
void append_rehearsals_text(std::string& out, const std::vector<Rehearsal>& rehearsals) {
  json::append_array(out, rehearsals, append_rehearsal_text);
}

json::Value rehearsal_to_value(const Rehearsal& rehearsal) { return json::record_to_value(rehearsal_table, rehearsal); }

}  // namespace core::records
