/*
 * Brings a bridge up, lets it sleep and wake, and closes it. `start` loads and checks the
 * configuration, informs the hooks, fills the shared record and gives it to a guard, whose threads
 * get weak references to it. Sleep, wake and close act on that same record through its flags and
 * stop slots, and on the app through the hooks' pause.
 */
#include "browser-bridge/server/start.hpp"

#include <algorithm>

#include "browser-bridge/local_http/local_api_thread.hpp"
#include "browser-bridge/local_http/session_store.hpp"
#include "browser-bridge/server/bridge_status.hpp"
#include "browser-bridge/server/bridge_threads.hpp"
#include "browser-bridge/server/bundle_acceptance.hpp"
#include "browser-bridge/server/certificate_request.hpp"
#include "browser-bridge/server/certificates.hpp"
#include "browser-bridge/server/https_server.hpp"
#include "browser-bridge/server/live_state_watcher.hpp"
#include "browser-bridge/server/revocation_worker.hpp"
#include "browser-bridge/server/web_service_worker.hpp"
#include "core/files/atomic_write.hpp"

namespace browser_bridge::server {

namespace {

// Unreadable sessions do not stop the start: the slot then holds none, together with the failure's
// text, which the status object shows as `local_error`. Without a web interface the session file
// is left alone.
local_http::SessionSlot initial_sessions(const std::string& config_path, bool web_ui) {
  if (!web_ui) return {};
  const auto path = local_http::sessions_path(config_path);
  core::files::remove_leftover_temporary(path);
  auto loaded = local_http::load_sessions(path);
  if (!loaded) return {{}, loaded.error().message};
  return {std::move(loaded).value(), std::nullopt};
}

void tell_hooks(BridgeHooks& hooks, const Config& config, std::uint64_t now) {
  (void)hooks.set_paused(!config.enabled);
  hooks.grants_active(config.identity.id, live_grant_ids(config, now));
  for (const auto& revocation : config.revoked) hooks.grant_revoked(revocation.issuer, revocation.id);
}

// Waking lifts the pause that falling asleep set, unless the user switched
// the bridge off or it is closing; the hooks are told with no lock held.
void resume_access(BridgeShared& bridge) {
  // Stays false when the state lock cannot be had, so access remains paused. The lock ends with
  // the `if`, before the hook is called.
  bool enabled = false;
  if (auto state = lock_state(bridge.state)) enabled = (*state)->enabled;
  if (!bridge.closed) (void)bridge.hooks->set_paused(!enabled);
}

}  // namespace

// The strong reference is dropped before the join, so a thread that wakes meanwhile can no longer
// get the record through its weak one, unless something else still holds it.
BridgeGuard::~BridgeGuard() {
  close_bridge(*shared_);
  shared_.reset();
  threads_.join();
}

void BridgeGuard::start_thread(std::string_view name, BridgeThreadBody body) {
  threads_.start(name, shared_, std::move(body));
}

void close_bridge(BridgeShared& bridge) {
  (void)bridge.hooks->set_paused(true);
  // resume_access reads this flag, so a wake that comes later leaves the pause in place.
  bridge.closed = true;
  (void)notify_stop(bridge.local_stop);
  (void)notify_stop(bridge.server_stop);
  bridge.closing->raise();
}

void set_bridge_sleeping(BridgeShared& bridge, bool asleep) {
  // Set before the stops are notified, so whatever they wake already finds the bridge asleep.
  bridge.sleeping = asleep;
  if (!asleep) return resume_access(bridge);
  (void)bridge.hooks->set_paused(true);
  notify_stop(bridge);
  (void)notify_stop(bridge.server_stop);
  if (auto run_id = bridge.run_id.lock(); !run_id.poisoned()) *run_id = new_uuid_text();
}

core::Result<void> check_identity(const Identity& identity, std::uint64_t now) {
  if (!identity.bundle) {
    // The request itself is dropped; only its success counts.
    CORE_TRY(const auto request, create_certificate_request(identity));
    return {};
  }
  CORE_TRY(const auto end, certificate_expiry(identity.bundle->certificate));
  auto copy = identity;
  // With a leaf ending at 1000, a `now` of 1500 is checked as 999 and one of 400 as 400. The test
  // for 0 keeps the unsigned subtraction from wrapping round. The copy keeps the caller's identity
  // unchanged.
  return accept_bundle(copy, *identity.bundle, std::min(now, end == 0 ? 0 : end - 1));
}

core::Result<std::shared_ptr<BridgeGuard>> start(const std::string& config_path, std::shared_ptr<BridgeHooks> hooks,
                                                 std::optional<SocketAddress> test_bind, UnixClock clock,
                                                 BrowserSession session) {
  core::files::remove_leftover_temporary(config_path);
  CORE_TRY(auto config, load_config(config_path, clock()));
  // Comes before the first hook call, so a refused identity leaves the app's pause and grants as
  // they were.
  CORE_CHECK(check_identity(config.identity, clock()));
  tell_hooks(*hooks, config, clock());
  // Must be asked before `hooks` is moved into the record.
  const bool web_ui = hooks->asset("/").has_value();

  auto shared = std::make_shared<BridgeShared>();
  shared->path = config_path;
  shared->test_bind_address = std::move(test_bind);
  shared->hooks = std::move(hooks);
  *shared->state.lock() = std::move(config);
  *shared->run_id.lock() = new_uuid_text();
  *shared->sessions.lock() = initial_sessions(config_path, web_ui);
  shared->web_ui_present = web_ui;
  shared->clock = std::move(clock);

  // The record is complete at this point; the threads start only afterwards and find every field
  // filled.
  auto guard = std::make_shared<BridgeGuard>(std::move(shared));
  if (web_ui)
    guard->start_thread("bridge-local", [session](std::weak_ptr<BridgeShared> bridge) {
      local_http::local_api_thread(std::move(bridge), session);
    });
  // Last use of `session`, so it is moved; the local thread above needed its own copy first.
  guard->start_thread("bridge-https", [session = std::move(session)](std::weak_ptr<BridgeShared> bridge) {
    run_https_thread(std::move(bridge), session);
  });
  guard->start_thread("bridge-service",
                      [](std::weak_ptr<BridgeShared> bridge) { run_web_service_worker(std::move(bridge), {}); });
  guard->start_thread("bridge-revoke", run_revocation_worker);
  guard->start_thread("bridge-live", watch_live_state);
  return guard;
}

}  // namespace browser_bridge::server
