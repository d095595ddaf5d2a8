/*
 * Keeps the bridge's certificate current and reports its own revocations from a polling loop. Each
 * pass copies the configuration under the state lock and releases it before any network exchange,
 * so a slow service does not block other users of the state. A fetched bundle is then merged into
 * the state as it is by that time, saved, and only after that published. WebServiceMemory carries
 * the attempt times and the last delivered values from pass to pass, which is what limits the rate
 * and prevents repeats.
 */
#include "browser-bridge/server/web_service_worker.hpp"


#include "browser-bridge/constants.hpp"
#include "browser-bridge/local_http/lan_addresses.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/bundle_acceptance.hpp"
#include "browser-bridge/server/certificate_request.hpp"
#include "browser-bridge/server/bridge_threads.hpp"
#include "core/json/canonical.hpp"

namespace browser_bridge::server {

namespace {

using Clock = WebServiceMemory::Clock;
namespace https = network::https;

constexpr std::uint64_t renew_ahead = 7'776'000;  // 90 days

https::ClientSettings client_settings(const WebService& service, std::size_t reply_limit) {
  https::ClientSettings settings;
  settings.timeouts = {std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(0)};
  settings.reply_limit = reply_limit;
  settings.trust = service.trust;
  return settings;
}

// `path` must begin with a slash: the base has no path and none is put in between.
https::Request post(const WebService& service, std::string_view path, const core::json::Value& body,
                    const WebServiceCredentials& credentials) {
  https::Request request;
  request.method = "POST";
  request.url = service.base + std::string(path);
  request.headers = {{"Authorization", "Bearer " + credentials.token}, {"Content-Type", "application/json"}};
  request.body = core::json::canonical_text(body);
  return request;
}

// No earlier time counts as long ago, so a first attempt is due at once. The gap must be exceeded:
// at exactly 60 s an attempt with a 60 s gap still waits.
bool more_than(const std::optional<Clock::time_point>& last, std::chrono::seconds gap) {
  return !last || Clock::now() - *last > gap;
}

// Keeps the order of `config.revoked`. The joined ids are compared as text with the last delivery,
// so another order would count as a new list.
std::vector<std::string> own_revocations(const Config& config) {
  std::vector<std::string> ids;
  for (const auto& r : config.revoked)
    if (r.issuer == config.identity.id) ids.push_back(r.id);
  return ids;
}

std::string joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
  return out;
}

// `delivered_lan` starts empty in each worker, so with the web interface present one renewal is
// wanted after a start even if the bundle is fresh.
bool renewal_wanted(const BridgeShared& bridge, const Config& copy, const WebServiceMemory& memory) {
  if (bridge.web_ui_present &&
      (!memory.delivered_lan || *memory.delivered_lan != local_http::lan_ipv4_addresses(bridge.interface_addresses)))
    return true;
  if (!copy.identity.bundle) return true;
  // `expires_at` is in milliseconds, the clock in seconds. At clock 1,700,000,000 a bundle is
  // renewed when it ends before 1,707,776,000.
  return copy.identity.bundle->expires_at / 1000 < bridge.clock() + renew_ahead;
}

// The request body, and the LAN addresses it carries.
core::Result<core::json::Value> request_body(const BridgeShared& bridge, const Config& copy,
                                             const WebServiceCredentials& credentials,
                                             std::optional<std::vector<std::string>>& lan) {
  const auto& identity = copy.identity;
  // A stored bundle's role goes before that of the credentials, which counts only while there is
  // no bundle.
  core::json::Value body{{"id", identity.id},
                         {"service", identity.service},
                         {"role", identity.bundle ? identity.bundle->role : credentials.role}};
  CORE_TRY(body["csr"], create_certificate_request(identity));
  // `lan` stays unset here, so storing the bundle leaves the remembered addresses alone.
  if (!bridge.web_ui_present) return body;
  local_http::add_local_endpoint(body, bridge.interface_addresses);
  // The addresses are read back from the body instead of being listed again, so what is remembered
  // is what was sent, even if the network changes meanwhile.
  const auto listed = body.find("lan_ipv4");
  if (listed == body.end() || !listed->is_array()) return core::fail(messages::local_address_invalid);
  // An empty list differs from none: it records that a request without addresses was made.
  lan.emplace();
  for (const auto& address : *listed) {
    if (!address.is_string()) return core::fail(messages::local_address_invalid);
    lan->push_back(address.get<std::string>());
  }
  return body;
}

core::Result<Bundle> fetch_bundle(const WebService& service, const core::json::Value& body,
                                  const WebServiceCredentials& credentials) {
  const auto answer = https::send(client_settings(service, max_bundle_answer),
                                  post(service, "/api/bandapp/v1/browser/certificate", body, credentials));
  if (!answer) {
    switch (answer.error().kind) {
      case https::ErrorKind::setup: return core::fail(messages::online_client_missing);
      case https::ErrorKind::transfer: return core::fail(messages::certificate_interrupted);
      default: return core::fail(messages::online_certificate_unreachable);
    }
  }
  if (answer->status < 200 || answer->status > 299)
    return core::fail(std::string(messages::online_certificate_status) + std::to_string(answer->status) + ")");
  if (answer->body.size() > max_bundle_answer) return core::fail(messages::certificate_too_large);
  auto bundle = parse_bundle(answer->body);
  if (!bundle) return core::fail(messages::certificate_invalid);
  return std::move(bundle).value();
}

void set_error(BridgeShared& bridge, const std::string& text) {
  if (auto error = bridge.server_error.lock(); !error.poisoned()) *error = text;
}

// Works on the current state, not on the copy the request was made from, so settings changed
// during the exchange survive. Acceptance and saving act on a second copy; if either fails, the
// state in memory stays as it was. The state lock is held throughout, and the error lock is taken
// inside it.
core::Result<void> store_bundle(BridgeShared& bridge, Bundle bundle, std::optional<std::vector<std::string>> lan,
                                WebServiceMemory& memory) {
  auto state = bridge.state.lock();
  if (state.poisoned()) return {};  // the next cycle ends the worker
  auto copy = *state;
  // Must be compared before `bundle` is moved from below.
  const bool changed = !copy.identity.bundle || copy.identity.bundle->certificate != bundle.certificate;
  const auto stored = [&]() -> core::Result<void> {
    CORE_CHECK(accept_bundle(copy.identity, std::move(bundle), bridge.clock()));
    return save_config(bridge.path, copy, bridge.clock());
  }();
  if (!stored) {
    set_error(bridge, stored.error().message);
    return stored;
  }
  // Remembered only after a successful save, so addresses whose bundle was refused still call for
  // a renewal.
  if (lan) memory.delivered_lan = std::move(lan);
  *state = std::move(copy);
  set_error(bridge, "");
  if (changed) (void)notify_stop(bridge.server_stop);
  return {};
}

}  // namespace

core::Result<void> renew_certificate(BridgeShared& bridge, const WebService& service, const Config& copy,
                                     const WebServiceCredentials& credentials, WebServiceMemory& memory) {
  // Set before the attempt, so a failed one also waits out the minute.
  memory.last_certificate = Clock::now();
  std::optional<std::vector<std::string>> lan;
  // The lambda gives CORE_TRY a place to return to, so a failed request body and a failed exchange
  // both reach the error text below.
  auto fetched = [&]() -> core::Result<Bundle> {
    CORE_TRY(const auto body, request_body(bridge, copy, credentials, lan));
    return fetch_bundle(service, body, credentials);
  }();
  if (!fetched) {
    set_error(bridge, fetched.error().message);
    return core::fail(fetched.error().message);
  }
  return store_bundle(bridge, std::move(fetched).value(), std::move(lan), memory);
}

bool deliver_revocations(const WebService& service, const Identity& identity, const std::vector<std::string>& ids,
                         const WebServiceCredentials& credentials) {
  const core::json::Value body{{"ids", ids}, {"issuer", identity.id}, {"service", identity.service}};
  const auto answer =
      https::send(client_settings(service, 0), post(service, "/api/bandapp/v1/browser/revocations", body, credentials));
  // Only the status counts: a 204 is a delivery, while a 503 or no answer at all leaves the list
  // to be sent again.
  return answer && (answer->status < 400 || answer->status > 599);
}

void web_service_cycle(BridgeShared& bridge, const Config& copy, const WebService& service, WebServiceMemory& memory) {
  const auto ids = own_revocations(copy);
  const auto list = joined(ids);
  // Does not ask for `enabled`, so a disabled bridge with a bundle still reports its revocations.
  if (copy.identity.bundle && !list.empty() && list != memory.delivered &&
      more_than(memory.last_revocation, std::chrono::seconds(30))) {
    // Without a token the time is not set, so the next cycle asks again instead of waiting 30 s.
    if (const auto credentials = bridge.hooks->access_token()) {
      memory.last_revocation = Clock::now();
      if (deliver_revocations(service, copy.identity, ids, *credentials)) memory.delivered = list;
    }
  }
  // The cheap tests come first; `renewal_wanted` may list the network interfaces, so it runs last.
  if (copy.enabled && more_than(memory.last_certificate, std::chrono::seconds(60)) &&
      renewal_wanted(bridge, copy, memory)) {
    if (const auto credentials = bridge.hooks->access_token())
      (void)renew_certificate(bridge, service, copy, *credentials, memory);
  }
}

void run_web_service_worker(std::weak_ptr<BridgeShared> weak, WebService service) {
  WebServiceMemory memory;
  for (;; rest_between_passes(weak, std::chrono::seconds(1))) {
    // This strong reference ends with the loop body, also on `continue`, before the rest in the
    // loop head. The worker therefore does not keep the bridge alive while it waits.
    const auto bridge = weak.lock();
    if (bridge == nullptr || bridge->closed) return;
    if (bridge->sleeping) {
      (void)notify_stop(bridge->server_stop);
      continue;
    }
    Config copy;
    {
      auto state = bridge->state.lock();
      if (state.poisoned()) return;
      copy = *state;
    }
    web_service_cycle(*bridge, copy, service, memory);
  }
}

}  // namespace browser_bridge::server
