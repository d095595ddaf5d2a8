/*
 * Sends one onboarding action to the web service and reduces what happens to a JSON value or a
 * message for the user. An action passes the list of known names, becomes a URL, and goes out as a
 * POST with a size limit; transport errors and replies are then translated separately. Nothing is
 * kept between calls, as settings and request are built anew for each.
 */
#include "browser-bridge/onboarding/service_client.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "browser-bridge/onboarding/envelope.hpp"
#include "browser-bridge/onboarding/messages.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/maker_origin.hpp"
#include "network/https/client.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::fail;
using core::json::Value;
using network::https::ErrorKind;

// Only these names become part of a URL, so text from a caller cannot reach another path.
constexpr std::array<std::string_view, 13> actions = {"request", "claim",  "poll",           "complete", "native-login",
                                                      "status",  "invite", "accept-request", "approve",  "revoke",
                                                      "detail",  "log",    "cleanup-preview"};

constexpr std::chrono::seconds exchange_limit{20};

network::https::ClientSettings direct_client() {
  network::https::ClientSettings settings;
  settings.timeouts.connect = exchange_limit;
  settings.timeouts.total = exchange_limit;
  settings.reply_limit = max_reply_body_bytes;
  return settings;
}

// Separates an exchange that was cut short from one that got no reply; the kinds that break out of
// the switch share the advice about internet.
core::Result<Value> failed_exchange(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::setup: return fail(messages::client_unavailable);
    case ErrorKind::transfer:
    case ErrorKind::stopped:
    case ErrorKind::cancelled: return fail(messages::reply_interrupted);
    case ErrorKind::connect:
    case ErrorKind::proxy_refused:
    case ErrorKind::tls:
    case ErrorKind::timeout:
    case ErrorKind::no_response: break;
  }
  return fail(messages::needs_internet);
}

core::Result<Value> reply_value(const network::https::Response& response) {
  // Tested before the body, because a 404 may carry an HTML page that would otherwise be reported
  // as a reply that is not JSON.
  if (response.status == 404) return fail(messages::signup_unavailable);
  if (response.body.size() > max_reply_body_bytes) return fail(messages::reply_too_large);
  // The body is read before the status is judged: a 502 with an HTML page gives
  // service_unavailable, a 502 with {} gives temporarily_unavailable.
  auto value = core::json::read(response.body, max_reply_body_bytes);
  if (!value) return fail(messages::service_unavailable);
  if (response.status >= 200 && response.status <= 299) return std::move(*value);
  // The service's own error text is passed on unchanged and takes the place of the general
  // message.
  if (const std::string* error = core::json::text_member(*value, "error")) return fail(*error);
  return fail(messages::temporarily_unavailable);
}

}  // namespace

std::optional<std::string> action_url(std::string_view action) {
  if (std::find(actions.begin(), actions.end(), action) == actions.end()) return std::nullopt;
  const std::string origin(core::maker_origin);
  if (action == "native-login") return origin + "/api/bandapp/v1/native/login";
  return origin + "/api/bandapp/v1/onboarding/" + std::string(action);
}

core::Result<Value> call_onboarding_service(std::string_view action, const std::optional<std::string>& token,
                                            const Value& body) {
  const auto url = action_url(action);
  if (!url) return fail(messages::unknown_action);
  network::https::Request request{
      "POST", *url, {{"Content-Type", "application/json"}}, core::json::canonical_text(body), {}};
  // Measured on the compact text that would be sent; exactly 48,000 bytes still goes out.
  if (request.body.size() > max_request_body_bytes) return fail(messages::unknown_action);
  if (token) request.headers.push_back({"Authorization", "Bearer " + *token});
  const auto response = network::https::send(direct_client(), request);
  if (!response) return failed_exchange(response.error().kind);
  return reply_value(*response);
}

core::Result<Value> run_action(const std::string& folder, std::string_view action, const Value& payload) {
  // Runs before the action name is checked against the list here, so a failure to prepare is the
  // one reported.
  CORE_TRY(const Value envelope, prepare_action(folder, action, payload));
  return call_onboarding_service(action, std::nullopt, envelope);
}

}  // namespace browser_bridge::onboarding
