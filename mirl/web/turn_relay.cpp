/*
 * Passes a turn's events on to the browser stream while gathering text deltas into larger pieces.
 * relay_turn_event checks the rules for start and done, then collects or flushes text, then
 * forwards the event, so held text reaches the browser before the event that followed it. A reader
 * that can wait with a timeout asks flush_wait how long, and calls flush_held_text when that time
 * passes in silence. The held text and the time of the last flush live in the relay and tie these
 * functions together.
 */
#include "mirl/web/turn_relay.hpp"

#include <algorithm>
#include <array>

#include "mirl/web/web_errors.hpp"

namespace mirl::web {
namespace {

using core::json::Value;

constexpr std::size_t pending_limit = 4'096;
constexpr auto flush_interval = std::chrono::milliseconds(150);
constexpr std::array<std::string_view, 9> refused_tools = {
    "read_log",         "iem_listen",       "switch_user",        "scene_action",       "export_config",
    "set_config_value", "recorder_control", "propose_mix_change", "read_admin_overview"};

bool is_refused_call(const Value& call) {
  const auto* name = core::json::text_member(call, "name");
  if (name == nullptr) return false;
  if (std::find(refused_tools.begin(), refused_tools.end(), *name) != refused_tools.end()) return true;
  // A reconnect is judged by its target, so a call without input or with another target passes.
  if (*name != "reconnect") return false;
  const auto input = call.find("input");
  const auto* target = input == call.end() ? nullptr : core::json::text_member(*input, "target");
  return target != nullptr && *target == "mixer";
}

// A "start" or "done" that keeps the member role and calls no refused tool.
bool keeps_the_rules(const Value& data) {
  const auto* role = core::json::text_member(data, "role");
  if (role == nullptr || *role != "member") return false;
  const auto calls = data.find("tool_calls");
  return calls == data.end() || !calls->is_array() || std::none_of(calls->begin(), calls->end(), is_refused_call);
}

bool flush(TurnRelay& relay) {
  if (relay.pending.empty()) return true;
  std::string text;
  text.swap(relay.pending);
  if (!relay.stream.send_event("text", Value{{"delta", std::move(text)}})) return false;
  relay.last_flush = relay.now();
  return true;
}

bool flush_is_due(const TurnRelay& relay) { return relay.now() - relay.last_flush >= flush_interval; }

}  // namespace

bool relay_turn_event(TurnRelay& relay, std::string_view name, Value data) {
  if (relay.stream.closed()) return false;
  // Checked before the flush, so a refused done leaves the held text unsent.
  if ((name == "start" || name == "done") && !keeps_the_rules(data)) {
    relay.refused = true;
    return false;
  }
  if (name == "text") {
    if (const auto* delta = core::json::text_member(data, "delta")) relay.pending += *delta;
    // With 4,000 bytes held, a delta of 96 reaches 4,096 and goes out at once; one of 95 waits
    // unless 150 ms have passed.
    if (relay.pending.size() < pending_limit && !flush_is_due(relay)) return true;
  }
  if (!flush(relay)) return false;
  if (name == "done" || name == "result") {
    relay.finished = true;
    return relay.stream.send_event(name, std::move(data));
  }
  if (name == "error") {
    relay.finished = true;
    if (is_conversation_gone(data)) relay.error_kind = true;
    return relay.stream.send_event("error", error_event_data(data));
  }
  if (name == "start" || name == "status" || name == "notice") return relay.stream.send_event(name, std::move(data));
  if (name == "ping") return relay.stream.send_event("wait", Value::object());
  return true;
}

std::optional<std::chrono::milliseconds> flush_wait(const TurnRelay& relay) {
  if (relay.pending.empty()) return std::nullopt;
  // Rounds up, so 0.4 ms left gives 1 ms; rounding down would give 0 and a wait that ends before
  // the text is due.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(relay.last_flush + flush_interval - relay.now());
  return std::max(left, std::chrono::milliseconds::zero());
}

bool flush_held_text(TurnRelay& relay) {
  if (relay.stream.closed()) return false;
  // Text that is not yet due counts as success, so the caller simply reads on.
  return !flush_is_due(relay) || flush(relay);
}

}  // namespace mirl::web
