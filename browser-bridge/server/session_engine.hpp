#pragma once
// `SessionEngine`: one browser connection's session without its socket.
// Events go in (the session starts, a browser message or a failed receive,
// a tick, the result of an app call); each gives back a `SessionStep`: the
// texts to send in order, an app call to run on the blocking pool, or the
// Dutch reason the session ended for. The driver owns the socket, the
// timers and the pool; this class owns the protocol.
//
//   start ──▶ AwaitingAnswer ──"auth-local" (local)──────────────┐
//                 │ "pair" (pairing by code) or "auth" (LAN)     │
//                 ▼                                              ▼
//             AwaitingProof ──proof over this challenge──▶ Admitting ──"ready"──▶ Serving
//                                                                                │  ▲
//                                                                 request needing│  │reply sent
//                                                                   the app      ▼  │
//                                                                               Calling
//   Any failure, from any state: Ended, with its reason.
//
// Handshake waits are 30 s (`receive_limit`); the driver's receive gives
// "Webverbinding verlopen" when one runs out. Serving: every browser message
// is checked against the connection first, then taken as a request; a tick
// (every 150 ms) checks the connection, ends the session after more than
// 45 s without a browser message or stream value, and announces a changed
// app state once. A value of the assistant's stream channel is checked
// against the connection and sent unchanged.
//
// Threads: the driver's one thread; the engine takes the bridge's locks
// only for a copy or a look-up and calls the hooks with none held.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser-bridge/server/bridge_shared.hpp"
#include "browser-bridge/server/records.hpp"
#include "browser-bridge/server/session_request_log.hpp"
#include "browser-bridge/server/session_requests.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

using SessionInstant = std::chrono::steady_clock::time_point;

inline constexpr std::uint64_t handshake_limit = 30;  // seconds per answer
inline constexpr std::uint64_t serving_limit = 45;    // seconds per receive
inline constexpr std::chrono::seconds idle_limit{45};
inline constexpr std::chrono::milliseconds tick_period{150};

// A browser on this computer, already signed in by its local web session.
struct LocalContext {
  std::string session_key;
  Claims claims;  // as its ticket gives them: no public key
};

struct SessionStep {
  std::vector<std::string> send;
  std::optional<AppCall> call;
  std::optional<std::string> end;
};

class SessionEngine {
 public:
  enum class Phase { starting, awaiting_answer, awaiting_proof, serving, calling, ended };

  SessionEngine(std::shared_ptr<BridgeShared> bridge, std::optional<LocalContext> local,
                std::optional<StreamEnds> stream = std::nullopt);

  SessionStep start();
  // A receive's outcome: the browser's message or the receive's reason.
  SessionStep received(core::Result<core::json::Value> message, SessionInstant now);
  SessionStep tick(SessionInstant now);
  SessionStep stream_value(core::json::Value value, SessionInstant now);
  // None: the work failed or was dropped before it answered.
  SessionStep app_result(std::optional<core::Result<core::json::Value>> result);

  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] std::uint64_t receive_limit() const {
    return phase_ == Phase::serving ? serving_limit : handshake_limit;
  }
  [[nodiscard]] const std::string& epoch() const { return epoch_; }
  [[nodiscard]] const std::string& nonce() const { return nonce_; }

 private:
  SessionStep answer(const core::json::Value& message, SessionInstant now);
  SessionStep proof(const core::json::Value& message, SessionInstant now);
  SessionStep check_grant(core::Result<Grant> grant);
  SessionStep admit(SessionInstant now);
  SessionStep request(core::json::Value message);
  SessionStep ended(std::string reason);
  [[nodiscard]] RequestScope scope() const { return {*bridge_, claims_, local_key_, stream_}; }

  std::shared_ptr<BridgeShared> bridge_;
  std::optional<LocalContext> local_;
  std::optional<std::string> local_key_;
  std::optional<StreamEnds> stream_;
  Phase phase_ = Phase::starting;
  std::string epoch_;
  std::string nonce_;
  Config config_;
  std::optional<Grant> grant_;
  Claims claims_;
  RequestLog log_;
  SessionInstant last_activity_{};
  std::uint64_t last_change_ = 0;
  CallKind pending_kind_ = CallKind::route;
  bool pending_store_ = true;
  std::string pending_id_;
};

}  // namespace browser_bridge::server
