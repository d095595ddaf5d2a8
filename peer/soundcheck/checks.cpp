/*
 * Decides which soundcheck records are admitted, and reads and writes them through record tables.
 * Input from the companion goes through check_local_input, which names the first rule broken; a
 * peer's frame goes through read_frame for its shape and then frame_acceptable for its content,
 * which answers only yes or no. Both paths use check_status and the same reader for
 * acknowledgements, so those meet the same rules from either side. Nothing here keeps state
 * between calls.
 */
#include "peer/soundcheck/checks.hpp"

#include <algorithm>
#include <array>

#include "core/json/any_value.hpp"
#include "core/json/canonical.hpp"
#include "core/json/record_table.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "peer/soundcheck/messages.hpp"

namespace peer::soundcheck {
namespace {

using core::json::Annotations;
using core::json::NumberKind;
using core::json::Read;
using core::json::Value;
namespace json = core::json;

// The members a status may have; status_rules refuses it for one name outside this list. The array
// size must follow the list: with fewer names than the size, the remaining entries would be empty
// strings and a member with an empty name would be admitted.
constexpr std::array<std::string_view, 27> status_names{"v",
                                                        "run",
                                                        "rev",
                                                        "foh",
                                                        "mode",
                                                        "step",
                                                        "next",
                                                        "phase",
                                                        "fence",
                                                        "order",
                                                        "active",
                                                        "iem_db",
                                                        "signal",
                                                        "current",
                                                        "results",
                                                        "message",
                                                        "phase_ms",
                                                        "can_next",
                                                        "progress",
                                                        "model_name",
                                                        "foh_notice",
                                                        "live_writes",
                                                        "remaining_ms",
                                                        "release_gate",
                                                        "advice_allowed",
                                                        "stagebox_preamps",
                                                        "reference_model_name"};

constexpr auto ack_table = json::record_table<Ack>("Ack", json::Unknown::refuse, 2, json::member("run", &Ack::run),
                                                   json::member("rev", &Ack::rev));

Value ack_value(const Ack& ack) { return json::record_to_value(ack_table, ack); }
void append_ack(std::string& out, const Ack& ack) { json::append_record_text(ack_table, out, ack); }

// The exchange's status and ack are checked after the read, by their own rules.
constexpr auto input_table = json::record_table<LocalInput>(
    "LocalInput", json::Unknown::refuse, 3, json::member("protocol", &LocalInput::protocol),
    json::nested("status", &LocalInput::status, json::any_value, &json::value_of<Value>),
    json::nested("ack", &LocalInput::ack, json::any_value, &json::value_of<Value>));

// Any status reads here (missing is null); `frame_acceptable` decides on it.
constexpr auto frame_table = json::record_table<RemoteFrame>(
    "RemoteFrame", json::Unknown::refuse, 2, json::member("protocol", &RemoteFrame::protocol),
    json::member("coordinator_peerid", &RemoteFrame::coordinator_peerid), json::member("member", &RemoteFrame::member),
    json::nested("status", &RemoteFrame::status, json::any_value, &json::value_of<Value>, json::Missing::keep_default)
        .text_by(json::append_canonical),
    json::nested("ack", &RemoteFrame::ack, read_ack, ack_value).text_by(append_ack));

// The pointer leads into `object` and is valid only as long as that is; null means the member is
// absent.
const Value* find(const Value& object, std::string_view name) {
  const auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

// Expects an object, which check_status tests first. Five members are required and have their
// values checked; the other listed names are optional and pass with whatever value they carry.
bool status_rules(const Value& status) {
  for (const auto& [name, member] : status.items())
    if (std::find(status_names.begin(), status_names.end(), name) == status_names.end()) return false;
  const Value* v = find(status, "v");
  const Value* run = find(status, "run");
  const Value* rev = find(status, "rev");
  const Value* active = find(status, "active");
  const Value* live_writes = find(status, "live_writes");
  // The order matters: each pointer is tested before it is read, and `run` must be known to be a
  // string before get_ref takes it as one. `v` must be an unsigned integer, not merely equal to 1.
  // A status passes with live_writes false; with true, or without that member, it is refused.
  return v != nullptr && core::json::number_kind(*v) == NumberKind::unsigned_integer && *v == 1 && run != nullptr &&
         run->is_string() && core::text::is_uuid_text(run->get_ref<const std::string&>()) && rev != nullptr &&
         core::json::number_kind(*rev) == NumberKind::unsigned_integer && active != nullptr && active->is_boolean() &&
         live_writes != nullptr && *live_writes == false;
}

Read<LocalInput> read_input(const Value& value) { return json::read_record(input_table, value, nullptr); }

}  // namespace

// An empty optional is a success, meaning no status was given, so callers must not take it for a
// refusal.
core::Result<std::optional<Value>> check_status(const Value& value) {
  if (value.is_null()) return std::optional<Value>();
  // Measured on the canonical text, not on the text as it arrived: 4,096 bytes still pass, 4,097
  // do not. As this comes before the shape test, an oversized array is reported as too large
  // rather than invalid.
  if (core::json::canonical_text(value).size() > status_limit)
    return core::fail(std::string(messages::status_too_large));
  if (!value.is_object() || !status_rules(value)) return core::fail(std::string(messages::status_invalid));
  return std::optional<Value>(value);
}

// The encoding is tested first, so the later tests see only valid UTF-8. The limit counts scalars,
// not bytes: 64 times "é" as a single scalar takes 128 bytes and passes.
bool is_valid_member_name(std::string_view name) {
  return core::text::utf8::is_valid(name) && !core::text::unicode::is_blank(name) &&
         core::text::utf8::count_scalars(name) <= member_name_limit && !core::text::has_control_characters(name);
}

// Checks the shape only. That `run` is a UUID is left to the callers' side: check_local_input and
// frame_acceptable each test it.
Read<Ack> read_ack(const Value& value, const Annotations* notes) { return json::read_record(ack_table, value, notes); }

Value ack_to_json(const std::optional<Ack>& ack) { return ack ? ack_value(*ack) : Value(); }

// The order of the tests decides the message: an exchange with both a bad status and a bad
// acknowledgement reports the status.
core::Result<CheckedInput> check_local_input(const Value& exchange) {
  auto input = read_input(exchange);
  if (!input) return core::fail(std::string(messages::exchange_invalid));
  if (input->protocol != 1) return core::fail(std::string(messages::protocol_unknown));
  CheckedInput checked;
  CORE_TRY(checked.status, check_status(input->status));
  // A null acknowledgement is allowed and leaves checked.ack empty.
  if (input->ack.is_null()) return checked;
  auto ack = read_ack(input->ack, nullptr);
  if (!ack || !core::text::is_uuid_text(ack->run)) return core::fail(std::string(messages::ack_invalid));
  checked.ack = std::move(*ack);
  return checked;
}

// Appends to `out` and leaves what it already holds in place.
void write_frame(std::string& out, const RemoteFrame& frame) { json::append_record_text(frame_table, out, frame); }

Read<RemoteFrame> read_frame(const Value& value, const Annotations* notes) {
  return json::read_record(frame_table, value, notes);
}

// `peer` must itself be a UUID and the frame must name it as coordinator, so a device can report
// only for itself. A frame with no member, status or acknowledgement passes; settle_soundcheck
// takes it as a withdrawal.
bool frame_acceptable(const RemoteFrame& frame, std::string_view peer) {
  if (frame.protocol != 1 || frame.coordinator_peerid != peer || !core::text::is_uuid_text(peer)) return false;
  if (frame.member && !is_valid_member_name(*frame.member)) return false;
  if (!frame.status.is_null() && !check_status(frame.status).ok()) return false;
  // An acknowledgement needs a member, which also covers the member a status needs. Without one,
  // the last line asks for a member only when there is a status.
  if (frame.ack) return frame.member && core::text::is_uuid_text(frame.ack->run);
  return frame.status.is_null() || frame.member.has_value();
}

}  // namespace peer::soundcheck
