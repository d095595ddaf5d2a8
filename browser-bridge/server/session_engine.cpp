/*
 * Drives one browser session as a state machine: each event is judged by `phase_`, does one step
 * and returns what the driver must do next. A LAN browser passes through `answer`, `check_grant`
 * and `proof` before `admit`; a local one goes from `answer` straight to `admit`. Once serving, a
 * message passes the connection check, then `log_`, then `dispatch_request`, which either has a
 * reply ready or hands back an app call. The call parks the session in `calling` until
 * `app_result` brings it back to `serving`. Failures meet in `ended`, whose reason is the step's
 * last word.
 */
#include "browser-bridge/server/session_engine.hpp"

#include "browser-bridge/constants.hpp"
#include "browser-bridge/server/access_issuing.hpp"
#include "browser-bridge/server/connection_check.hpp"
#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/server/pairing.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/session_pairing.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::server {
namespace {

using core::json::Value;

constexpr std::string_view lan_protocol = "divadi-browser-1";
constexpr std::string_view local_protocol = local_browser_protocol;

// Returns a copy so that the state lock is released before the caller goes on; `admit` calls the
// hooks with such a copy in hand.
core::Result<Config> config_copy(BridgeShared& bridge) {
  CORE_TRY(auto state, lock_state(bridge.state));
  return *state;
}

SessionStep sending(Value message) { return {{core::json::canonical_text(message)}, std::nullopt, std::nullopt}; }

// A grant that does not parse gives the same reason as an absent one; the parse error itself is
// not passed on.
core::Result<Grant> read_grant(const Value& message) {
  const auto member = message.find("grant");
  if (member == message.end()) return core::fail(messages::browser_access_missing);
  auto grant = grant_from_json(*member);
  if (!grant) return core::fail(messages::browser_access_missing);
  return std::move(grant).value();
}

}  // namespace

// Epoch and nonce are made once per engine. The proof is verified against both and each request
// must repeat the epoch, so neither can be carried over from another session.
SessionEngine::SessionEngine(std::shared_ptr<BridgeShared> bridge, std::optional<LocalContext> local,
                             std::optional<StreamEnds> stream)
    : bridge_(std::move(bridge)),
      local_(std::move(local)),
      stream_(std::move(stream)),
      epoch_(new_uuid_text()),
      nonce_(new_pairing_code()) {  // the same form: two version-4 UUIDs, plain
  // Stays empty for a LAN session, and that is how the connection check and `issued_name` tell the
  // two kinds apart.
  if (local_) local_key_ = local_->session_key;
}

// After this, `tick`, `stream_value` and `app_result` return empty steps, and so does `received`
// for a message that arrived whole.
SessionStep SessionEngine::ended(std::string reason) {
  phase_ = Phase::ended;
  return {{}, std::nullopt, std::move(reason)};
}

SessionStep SessionEngine::start() {
  auto config = config_copy(*bridge_);
  if (!config) return ended(config.error().message);
  config_ = std::move(config).value();
  const auto& bundle = config_.identity.bundle;
  // `admit` dereferences the bundle of `config_` without a look; this check is what allows it, as
  // `config_` is not changed afterwards.
  if (!bundle) return ended(std::string(messages::bridge_not_arranged));
  phase_ = Phase::awaiting_answer;
  return sending(Value{{"type", "challenge"},
                       {"protocol", local_ ? local_protocol : lan_protocol},
                       {"bridge", config_.identity.id},
                       {"epoch", epoch_},
                       {"nonce", nonce_},
                       {"root", bundle->root_hash},
                       {"namespace", bundle->namespace_},
                       {"service", config_.identity.service}});
}

SessionStep SessionEngine::received(core::Result<Value> message, SessionInstant now) {
  if (phase_ == Phase::serving) last_activity_ = now;
  if (!message) return ended(message.error().message);
  switch (phase_) {
    case Phase::awaiting_answer: return answer(*message, now);
    case Phase::awaiting_proof: return proof(*message, now);
    case Phase::serving: {
      // Runs before the request reaches the log, so a link that no longer passes gets nothing
      // dispatched, not even a stored reply.
      if (auto open = check_web_connection(*bridge_, claims_, local_key_, bridge_->clock()); !open)
        return ended(open.error().message);
      return request(std::move(*message));
    }
    // In `starting`, `calling` and `ended` the message is dropped before the log sees it, so its
    // sequence number is not used up.
    default: return {};
  }
}

SessionStep SessionEngine::answer(const Value& message, SessionInstant now) {
  const auto* type = core::json::text_member(message, "type");
  if (local_) {
    // The message only has to name its type: the claims come from the local context. They hold no
    // public key, so there is no proof step.
    if (type == nullptr || *type != "auth-local") return ended(std::string(messages::local_sign_in_missing));
    claims_ = local_->claims;
    return admit(now);
  }
  // A new pairing and an existing grant take the same path from here, so a browser that has just
  // paired must still prove that it holds its key.
  if (type != nullptr && *type == "pair") return check_grant(pair_by_code(*bridge_, config_.identity, message));
  if (type != nullptr && *type == "auth") return check_grant(read_grant(message));
  return ended(std::string(messages::pair_first));
}

SessionStep SessionEngine::check_grant(core::Result<Grant> grant) {
  if (!grant) return ended(grant.error().message);
  auto claims = verify_grant(*grant, config_.identity, bridge_->clock());
  if (!claims) return ended(claims.error().message);
  // Set before the proof because `proof` needs the public key in them; requests are not taken
  // until `admit` has set `serving`.
  claims_ = std::move(claims).value();
  grant_ = std::move(grant).value();
  phase_ = Phase::awaiting_proof;
  return sending(Value{{"type", "prove"}, {"grant", grant_to_json(*grant_)}});
}

SessionStep SessionEngine::proof(const Value& message, SessionInstant now) {
  const auto* signature = core::json::text_member(message, "proof");
  if (signature == nullptr) return ended(std::string(messages::key_proof_missing));
  // `grant_` is filled whenever this runs, since `check_grant` stores it before it sets
  // `awaiting_proof`.
  auto proven =
      verify_browser_proof(grant_->payload, claims_.public_key, config_.identity.id, epoch_, nonce_, *signature);
  if (!proven) return ended(proven.error().message);
  grant_.reset();
  return admit(now);
}

SessionStep SessionEngine::admit(SessionInstant now) {
  if (auto open = check_web_connection(*bridge_, claims_, local_key_, bridge_->clock()); !open)
    return ended(open.error().message);
  // A fresh copy, because `config_` dates from `start` and lacks a grant that this very session
  // issued by pairing.
  auto config = config_copy(*bridge_);
  if (!config) return ended(config.error().message);
  auto& hooks = *bridge_->hooks;
  hooks.grants_active(config->identity.id, live_grant_ids(*config, bridge_->clock()));
  const auto& bundle = *config_.identity.bundle;
  auto endpoints = list_band_endpoints(*bridge_, bundle.root_hash, bundle.namespace_, claims_.service);
  if (!endpoints) return ended(endpoints.error().message);
  Value features = Value::array();
  for (auto& feature : hooks.features()) features.push_back(std::move(feature));
  const bool notifications = hooks.live_state().has_value();
  // Set only after the steps that can fail, so a session that is refused here has not been in
  // `serving`.
  phase_ = Phase::serving;
  last_activity_ = now;
  // The baseline for `tick`: with version 7 at "ready", a tick at 7 is silent, a tick at 8
  // announces 8 and the next one is silent again.
  last_change_ = bridge_->version.load();
  return sending(Value{{"type", "ready"},
                       {"bridge", config_.identity.id},
                       {"root", bundle.root_hash},
                       {"namespace", bundle.namespace_},
                       {"features", std::move(features)},
                       {"notifications", notifications},
                       {"epoch", epoch_},
                       {"service", claims_.service},
                       {"member", core::json::text_or_null(claims_.member)},
                       {"writable", claims_.writable},
                       {"endpoints", endpoint_to_json(*endpoints)}});
}

SessionStep SessionEngine::request(Value message) {
  auto intake = log_.take(message, epoch_);
  if (intake.kind == Intake::Kind::end) return ended(std::move(intake.text));
  if (intake.kind == Intake::Kind::answer) return {{std::move(intake.text)}, std::nullopt, std::nullopt};
  auto dispatched = dispatch_request(scope(), std::move(message), intake.text);
  // A failed dispatch ends the session; a refusal the browser should merely read comes back as an
  // ordinary reply instead.
  if (!dispatched) return ended(dispatched.error().message);
  if (dispatched->call) {
    phase_ = Phase::calling;
    pending_kind_ = dispatched->kind;
    pending_store_ = dispatched->store;
    pending_id_ = std::move(intake.text);
    return {{}, std::move(dispatched->call), std::nullopt};
  }
  // The log takes its copy before the reply is moved into the step; the other way round it would
  // store an emptied text.
  if (dispatched->store) log_.store(intake.text, dispatched->reply);
  return {{std::move(dispatched->reply)}, std::nullopt, std::nullopt};
}

SessionStep SessionEngine::app_result(std::optional<core::Result<Value>> result) {
  // A result that comes in after the session ended is dropped here.
  if (phase_ != Phase::calling) return {};
  auto reply = finish_call(scope(), pending_kind_, pending_id_, std::move(result));
  if (!reply) return ended(reply.error().message);
  phase_ = Phase::serving;
  if (pending_store_) log_.store(std::move(pending_id_), *reply);
  return {{std::move(reply).value()}, std::nullopt, std::nullopt};
}

SessionStep SessionEngine::stream_value(Value value, SessionInstant now) {
  if (phase_ != Phase::serving) return {};
  if (auto open = check_web_connection(*bridge_, claims_, local_key_, bridge_->clock()); !open)
    return ended(open.error().message);
  last_activity_ = now;
  return sending(std::move(value));
}

SessionStep SessionEngine::tick(SessionInstant now) {
  if (phase_ != Phase::serving) return {};
  if (auto open = check_web_connection(*bridge_, claims_, local_key_, bridge_->clock()); !open)
    return ended(open.error().message);
  // Exactly 45 seconds of silence is still allowed; only more ends the session.
  if (now - last_activity_ > idle_limit) return ended(std::string(messages::socket_timed_out));
  const auto version = bridge_->version.load();
  // Several changes between two ticks give one message with the newest version. Without a live
  // state `last_change_` stays behind, so the change is announced once there is one.
  if (!bridge_->live_state_present || version == last_change_) return {};
  last_change_ = version;
  return sending(Value{{"type", "changed"}, {"epoch", epoch_}, {"version", version}});
}

}  // namespace browser_bridge::server
