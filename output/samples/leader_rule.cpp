/*
 * Turns the peer side's answer on output permission into a refusal text or a guard around one
 * recorder exchange.
 */
#include "output/samples/leader_rule.hpp"

#include "output/routes/messages.hpp"

namespace output::samples {

using core::json::Value;

core::Result<void> leader_rule(PeerGate& peer) {
  CORE_TRY(const bool allowed, peer.output_allowed());
  if (!allowed) return core::fail(std::string(messages::not_sample_leader));
  return core::ok();
}

std::optional<std::string> start_refusal(PeerGate& peer) {
  // A failure of `with_leader_action` itself also becomes refusal text; the null value on success
  // is dropped.
  auto checked = peer.with_leader_action([&]() -> core::Result<Value> {
    CORE_CHECK(leader_rule(peer));
    return Value();
  });
  if (checked) return std::nullopt;
  return checked.error().message;
}

core::Result<Value> send_as_leader(PeerGate& peer, const RecorderExchange& recorder, Value command) {
  return peer.with_leader_action([&]() -> core::Result<Value> {
    CORE_CHECK(leader_rule(peer));
    // Runs inside the action, so the lock stays held until the exchange returns.
    return recorder(std::move(command));
  });
}

}  // namespace output::samples
