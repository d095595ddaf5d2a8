#pragma once
// A browser session driven by hand: the test band's bridge, hooks that count
// the app calls, a clock the test moves, and a browser key that signs the
// session's challenge. App calls run at once unless the test holds them.

#include <atomic>
#include <string>
#include <vector>

#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/server/grants.hpp"
#include "browser-bridge/server/session_engine.hpp"
#include "browser-bridge/tests/fake_hooks.hpp"
#include "browser-bridge/tests/running_bridge.hpp"
#include "browser-bridge/stream/send_event.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::testing {

// Hooks whose route answers what the test sets and counts its calls.
class CountingHooks : public FakeHooks {
 public:
  core::Result<core::json::Value> route(const server::Claims&, std::string_view path, const core::json::Value& body,
                                        const std::optional<std::string>& context) override {
    routes.fetch_add(1);
    if (path == "refuse") return core::fail("Niet toegestaan");
    if (path == "big") return core::json::Value(std::string(body.at("size").get<std::size_t>(), 'x'));
    return core::json::Value{{"path", path}, {"context", core::json::text_or_null(context)}};
  }
  std::vector<std::string> features() override { return {"usb-samples-1", "agenda-1"}; }
  // Accepts a "mirl/" request while `accept_assistant`, keeping its stream.
  core::Result<void> assistant_request(const server::Claims& claims, const std::optional<std::string>& name,
                                       std::string_view path, const core::json::Value& body,
                                       std::shared_ptr<stream::StreamSender> sender) override {
    if (!accept_assistant) return FakeHooks::assistant_request(claims, name, path, body, std::move(sender));
    streams.push_back(std::move(sender));
    return {};
  }
  bool accept_assistant = false;
  std::vector<std::shared_ptr<stream::StreamSender>> streams;
  // Answers the request it got; keeps the payload of each ticket, "" for none.
  core::Result<core::json::Value> profile_snapshot(const server::Claims&,
                                                   const std::optional<server::VerifiedTicket>& ticket,
                                                   const core::json::Value& request) override {
    snapshot_tickets.push_back(ticket ? ticket->payload : "");
    return request;
  }
  std::atomic<int> routes{0};
  std::vector<std::string> snapshot_tickets;
};

struct SessionHarness {
  RunningBridge running;
  std::shared_ptr<CountingHooks> hooks = std::make_shared<CountingHooks>();
  std::shared_ptr<server::BridgeShared> bridge{std::shared_ptr<void>(), &running.shared};
  std::uint64_t unix_now = test_now;
  BrowserKey key;
  server::SessionInstant now{};
  server::StreamEnds ends{std::make_shared<std::atomic<bool>>(false), std::make_shared<stream::StreamChannel>()};
  std::optional<server::SessionEngine> engine;
  std::vector<std::string> sent;
  std::optional<std::string> ended;
  std::optional<server::AppCall> held;  // a call the test answers itself
  bool hold_calls = false;
  std::uint64_t seq = 0;

  SessionHarness() {
    running.shared.hooks = hooks;
    running.shared.clock = [this] { return unix_now; };
  }

  void open(std::optional<server::LocalContext> local = std::nullopt) {
    engine.emplace(bridge, std::move(local), ends);
    apply(engine->start());
  }

  void apply(server::SessionStep step) {
    for (auto& text : step.send) sent.push_back(std::move(text));
    if (step.end) ended = step.end;
    if (!step.call) return;
    if (hold_calls) {
      held = std::move(step.call);
      return;
    }
    apply(engine->app_result((*step.call)(*hooks)));
  }

  void send(const core::json::Value& message) { apply(engine->received(message, now)); }

  // The last text sent, taken.
  std::string last() {
    if (sent.empty()) return "";
    auto text = sent.back();
    sent.clear();
    return text;
  }

  server::Grant grant(bool writable = true) {
    return *server::create_grant(running.config().identity, browser_id, key.public_key, std::nullopt, writable,
                                 unix_now);
  }

  std::string proof(const server::Grant& grant, std::string_view nonce) {
    return *server::sign_with_bridge_key(
        key.pem, server::browser_proof_message(grant.payload, running.bridge.id, engine->epoch(), nonce));
  }

  // The LAN handshake with a grant of this bridge, up to "ready".
  server::Grant admit(bool writable = true) {
    open();
    const auto g = grant(writable);
    send({{"type", "auth"}, {"grant", server::grant_to_json(g)}});
    send({{"proof", proof(g, engine->nonce())}});
    sent.clear();
    return g;
  }

  core::json::Value request(std::string_view id, std::string_view path,
                            core::json::Value body = core::json::Value::object()) {
    return {{"seq", ++seq}, {"epoch", engine->epoch()}, {"id", id}, {"path", path}, {"body", std::move(body)}};
  }
};

}  // namespace browser_bridge::testing
