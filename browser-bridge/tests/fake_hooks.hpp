#pragma once
// Hooks that record what the bridge tells the app and answer what a test
// sets; safe to call from the bridge's threads.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser-bridge/server/bridge_hooks.hpp"

namespace browser_bridge::testing {

class FakeHooks : public server::BridgeHooks {
 public:
  std::optional<platform::WebFile> asset(std::string_view path) override {
    auto held = lock();
    asked_assets.emplace_back(path);
    if (!web_ui) return std::nullopt;
    return platform::WebFile{"text/html", "<!doctype html>"};
  }
  std::vector<std::string> features() override { return {}; }
  core::Result<void> assistant_request(const server::Claims&, const std::optional<std::string>&, std::string_view,
                                       const core::json::Value&, std::shared_ptr<stream::StreamSender>) override {
    return core::fail("Mirl ontbreekt");
  }
  void grants_active(std::string_view issuer, const std::vector<std::string>& ids) override {
    auto held = lock();
    live_grants.emplace_back(issuer, ids);
  }
  void grant_revoked(std::string_view issuer, std::string_view id) override {
    auto held = lock();
    forgotten.emplace_back(issuer, id);
  }
  std::optional<bool> set_paused(bool value) override {
    auto held = lock();
    paused.push_back(value);
    return std::nullopt;
  }
  bool touch_activity() override { return touches.fetch_add(1) == 0 && asleep; }
  std::string bridge_name() override { return "Testtoestel"; }
  std::optional<server::WebServiceCredentials> access_token() override {
    auto held = lock();
    return credentials;
  }
  std::optional<std::string> live_state() override {
    live_state_calls.fetch_add(1);
    auto held = lock();
    return state;
  }
  core::Result<core::json::Value> member_profile(const server::Claims&, const server::ProfileRequest&) override {
    return core::fail("Profiel ontbreekt");
  }
  core::Result<core::json::Value> profile_snapshot(const server::Claims&,
                                                   const std::optional<server::VerifiedTicket>&,
                                                   const core::json::Value&) override {
    return core::fail("Profiel ontbreekt");
  }
  core::Result<core::json::Value> route(const server::Claims&, std::string_view, const core::json::Value&,
                                        const std::optional<std::string>&) override {
    return core::fail("Route ontbreekt");
  }

  [[nodiscard]] std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex); }

  std::mutex mutex;
  bool web_ui = true;
  std::optional<std::string> state;
  std::optional<server::WebServiceCredentials> credentials;
  std::vector<std::string> asked_assets;
  std::vector<std::pair<std::string, std::vector<std::string>>> live_grants;
  std::vector<std::pair<std::string, std::string>> forgotten;
  std::vector<bool> paused;
  std::atomic<int> live_state_calls{0};
  std::atomic<int> touches{0};
  bool asleep = false;  // the first touch wakes the app
};

}  // namespace browser_bridge::testing
