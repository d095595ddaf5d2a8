/*
 * Carries one administrator operation from the request body to its reply. The device's token and
 * the operation name are looked at first, then approve and revoke do their browser-access work,
 * and after that the name is matched against the list and the service is called. What the
 * preparation of an approval obtains travels inside the input as `delivery`. Three kinds of reply
 * are reshaped on the way back, the others are returned as they came.
 */
#include "app/onboarding/host_operations.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "app/onboarding/adoption.hpp"
#include "app/onboarding/discovery_slot.hpp"
#include "app/onboarding/messages.hpp"
#include "app/onboarding/onboarding_log.hpp"
#include "browser-bridge/onboarding/qr_svg.hpp"

namespace app::onboarding {
namespace {

constexpr std::array<std::string_view, 7> operations = {"status", "invite", "accept-request", "approve",
                                                        "revoke", "log",    "cleanup-preview"};

struct Host {
  OnboardingServices& services;
  // Taken once per operation, so the lookup of a request and the call that follows use the same
  // token.
  std::string token;

  core::Result<Value> detail(const Value& input) const {
    const Value id = input.is_object() && input.contains("id") ? input["id"] : Value(nullptr);
    return services.online.call_service("detail", token, Value{{"id", id}});
  }

  // Delivers the approved browser's access and adds it to `input`.
  core::Result<void> prepare_approve(Value& input) const {
    CORE_TRY(const Value found, detail(input));
    const std::string* state = core::json::text_member(found, "state");
    // Stops a request that is already decided, or has no state, before a grant is issued for it.
    if (state == nullptr || *state != "pending") return core::fail(messages::request_changed);
    const std::string* service = core::json::text_member(found, "service");
    // A native request needs no browser grant, so the input goes on without `delivery`.
    if (service != nullptr && *service == "native") return core::ok();
    // Setting a member turns a null input into an object, but a text, number or array cannot take
    // one, so those are refused before `delivery` is written.
    if (!input.is_object() && !input.is_null()) return core::fail(messages::input_not_object);
    if (service != nullptr && *service == "setlist") {
      if (!services.bridge.running) return core::fail(messages::bridge_not_ready);
      CORE_TRY(input["delivery"], services.bridge.running->grant_browser_access(text_or_empty(found, "browser_id"),
                                                                                text_or_empty(found, "public_key"),
                                                                                text_or_empty(found, "name")));
      return core::ok();
    }
    CORE_TRY(input["delivery"], services.online.mixer(Value{{"op", "bridge"}, {"input", found}}));
    return core::ok();
  }

  // Withdraws the request's browser grant, if it has one.
  core::Result<void> prepare_revoke(const Value& input) const {
    CORE_TRY(const Value found, detail(input));
    const std::string* grant = core::json::text_member(found, "web_grant");
    // Without a recorded grant there is nothing to withdraw here, and the revoke itself still goes
    // to the service.
    if (grant == nullptr) return core::ok();
    const std::string* service = core::json::text_member(found, "service");
    if (service != nullptr && *service == "setlist") {
      // A failure in either branch ends the operation before the service is told of the revoke.
      CORE_CHECK(bridge_api(services.bridge, "bridge/revoke", Value{{"id", *grant}}));
    } else {
      CORE_CHECK(services.online.mixer(Value{{"op", "revoke"}, {"input", {{"id", *grant}}}}));
    }
    return core::ok();
  }
};

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// Discovery problems never fail the status: the reply then has no `nearby`.
core::Result<Value> add_nearby(OnboardingServices& services, Value reply) {
  // Stays empty when the callback never ran, which keeps "no discovery" apart from "discovery
  // running, nobody heard".
  std::optional<Value> nearby;
  with_discovery(services, true, [&](Discovery& discovery) {
    nearby = browser_bridge::onboarding_discovery::discovered_requests(discovery.found(), now_ms());
  });
  if (!nearby) return reply;
  if (!reply.is_object() && !reply.is_null()) return core::fail(messages::reply_not_object);
  reply["nearby"] = std::move(*nearby);
  return reply;
}

core::Result<Value> invitation_picture(Value reply) {
  const std::string* url = core::json::text_member(reply, "url");
  if (url == nullptr) return core::fail(messages::invitation_missing);
  CORE_TRY(std::string picture, browser_bridge::onboarding::invitation_qr_svg(*url));
  // The address leaves the reply once the picture is made, so it goes out only as `qr`.
  reply.erase("url");
  reply["qr"] = std::move(picture);
  return reply;
}

}  // namespace

core::Result<Value> host_operation(OnboardingServices& services, const Value& body) {
  auto token = services.cloud->access_token();
  if (!token) return core::fail(messages::admin_needs_link);
  const std::string* op = core::json::text_member(body, "op");
  if (op == nullptr) return core::fail(messages::operation_missing);
  Value input = body.is_object() && body.contains("input") ? body["input"] : Value(nullptr);
  const Host host{services, std::move(*token)};
  if (*op == "approve") CORE_CHECK(host.prepare_approve(input));
  if (*op == "revoke") CORE_CHECK(host.prepare_revoke(input));
  // Approve and revoke are in the list themselves, so running their preparation before this check
  // never serves an unknown name.
  if (std::find(operations.begin(), operations.end(), *op) == operations.end())
    return core::fail(messages::unknown_operation);
  // A grant issued for a failed approval stays: the answer may be what was
  // lost, with the approval taken and the grant handed on to the browser.
  CORE_TRY(Value reply, services.online.call_service(*op, host.token, input));
  if (*op == "status") return add_nearby(services, std::move(reply));
  if (*op == "invite") return invitation_picture(std::move(reply));
  if (*op == "log") return keep_log(services.data_folder, std::move(reply));
  return reply;
}

}  // namespace app::onboarding
