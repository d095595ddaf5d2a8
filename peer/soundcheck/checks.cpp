#include "peer/soundcheck/checks.hpp"

#include <algorithm>
#include <array>

#include "core/json/canonical.hpp"
#include "core/json/object_text.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "peer/soundcheck/messages.hpp"

namespace peer::soundcheck {
namespace {

using core::json::Annotations;
using core::json::NumberKind;
using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Value;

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

constexpr std::string_view ack_names[] = {"run", "rev"};
constexpr RecordShape ack_shape{"Ack", ack_names, core::json::Unknown::refuse, std::size(ack_names)};

enum InputMember : std::size_t { i_protocol, i_status, i_ack };
constexpr std::string_view input_names[] = {"protocol", "status", "ack"};
constexpr RecordShape input_shape{"LocalInput", input_names, core::json::Unknown::refuse, std::size(input_names)};

enum FrameMember : std::size_t { f_protocol, f_coordinator, f_member, f_status, f_ack };
constexpr std::string_view frame_names[] = {"protocol", "coordinator_peerid", "member", "status", "ack"};
constexpr RecordShape frame_shape{"RemoteFrame", frame_names, core::json::Unknown::refuse, 2};

const Value* find(const Value& object, std::string_view name) {
  const auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

bool status_rules(const Value& status) {
  for (const auto& [name, member] : status.items())
    if (std::find(status_names.begin(), status_names.end(), name) == status_names.end()) return false;
  const Value* v = find(status, "v");
  const Value* run = find(status, "run");
  const Value* rev = find(status, "rev");
  const Value* active = find(status, "active");
  const Value* live_writes = find(status, "live_writes");
  return v != nullptr && core::json::number_kind(*v) == NumberKind::unsigned_integer && *v == 1 && run != nullptr &&
         run->is_string() && core::text::is_uuid_text(run->get_ref<const std::string&>()) && rev != nullptr &&
         core::json::number_kind(*rev) == NumberKind::unsigned_integer && active != nullptr && active->is_boolean() &&
         live_writes != nullptr && *live_writes == false;
}

Read<LocalInput> read_input(const Value& value) {
  CORE_TRY(const auto r, RecordReader::open(value, input_shape, nullptr));
  LocalInput input;
  CORE_TRY(const auto protocol, r.unsigned_number(i_protocol, 255));
  input.protocol = static_cast<std::uint8_t>(protocol);
  CORE_TRY(const Value* status, r.required(i_status));
  CORE_TRY(const Value* ack, r.required(i_ack));
  input.status = *status;
  input.ack = *ack;
  return input;
}

}  // namespace

core::Result<std::optional<Value>> check_status(const Value& value) {
  if (value.is_null()) return std::optional<Value>();
  if (core::json::canonical_text(value).size() > status_limit)
    return core::fail(std::string(messages::status_too_large));
  if (!value.is_object() || !status_rules(value)) return core::fail(std::string(messages::status_invalid));
  return std::optional<Value>(value);
}

bool is_valid_member_name(std::string_view name) {
  return core::text::utf8::is_valid(name) && !core::text::unicode::is_blank(name) &&
         core::text::utf8::count_scalars(name) <= member_name_limit && !core::text::has_control_characters(name);
}

Read<Ack> read_ack(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, ack_shape, notes));
  Ack ack;
  CORE_TRY(ack.run, r.text(0));
  CORE_TRY(ack.rev, r.unsigned_number(1));
  return ack;
}

Value ack_to_json(const std::optional<Ack>& ack) {
  if (!ack) return nullptr;
  return {{"rev", ack->rev}, {"run", ack->run}};
}

core::Result<CheckedInput> check_local_input(const Value& exchange) {
  auto input = read_input(exchange);
  if (!input) return core::fail(std::string(messages::exchange_invalid));
  if (input->protocol != 1) return core::fail(std::string(messages::protocol_unknown));
  CheckedInput checked;
  CORE_TRY(checked.status, check_status(input->status));
  if (input->ack.is_null()) return checked;
  auto ack = read_ack(input->ack, nullptr);
  if (!ack || !core::text::is_uuid_text(ack->run)) return core::fail(std::string(messages::ack_invalid));
  checked.ack = std::move(*ack);
  return checked;
}

void write_frame(std::string& out, const RemoteFrame& frame) {
  core::json::ObjectText o(out);
  o.number("protocol", frame.protocol);
  o.text("coordinator_peerid", frame.coordinator_peerid);
  o.text_or_null("member", frame.member);
  core::json::append_canonical(o.member("status"), frame.status);
  if (frame.ack) {
    core::json::ObjectText a(o.member("ack"));
    a.text("run", frame.ack->run);
    a.number("rev", frame.ack->rev);
    a.close();
  } else {
    o.member("ack") += "null";
  }
  o.close();
}

Read<RemoteFrame> read_frame(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, frame_shape, notes));
  RemoteFrame frame;
  CORE_TRY(const auto protocol, r.unsigned_number(f_protocol, 255));
  frame.protocol = static_cast<std::uint8_t>(protocol);
  CORE_TRY(frame.coordinator_peerid, r.text(f_coordinator));
  CORE_TRY(frame.member, r.optional_text(f_member));
  // Any value reads here; `frame_acceptable` decides on it.
  if (const Value* status = r.member(f_status)) frame.status = *status;
  CORE_TRY(frame.ack, r.optional_nested<Ack>(f_ack, read_ack));
  return frame;
}

bool frame_acceptable(const RemoteFrame& frame, std::string_view peer) {
  if (frame.protocol != 1 || frame.coordinator_peerid != peer || !core::text::is_uuid_text(peer)) return false;
  if (frame.member && !is_valid_member_name(*frame.member)) return false;
  if (!frame.status.is_null() && !check_status(frame.status).ok()) return false;
  if (frame.ack) return frame.member && core::text::is_uuid_text(frame.ack->run);
  return frame.status.is_null() || frame.member.has_value();
}

}  // namespace peer::soundcheck
