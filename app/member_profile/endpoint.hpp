#pragma once
// The member-profile endpoint: the one place where the app reads (GET) or
// replaces (PUT, with a quoted revision) a band member's profile document at
// the web service's `member-profile` route. It checks the request, then who
// asks (the native road with a roster `member`, or a browser's ticket), sends
// one request through the local gateway proxy, checks what comes back
// against the member and namespace, caches a confirmed document, and returns
// {status, value, via_bridge} mirroring the service's answer. A GET that
// cannot reach the service answers from the cache
// {cached, offline: true, status: 503, value: {error}, via_bridge: false}.
// Every failure is a Dutch message; the service's own refusals (any status
// with a JSON body) are replies. Nothing is retried or queued; a 409 or 412
// leaves the cache as it was.
//
// The ticket, sent whole in `X-Divadi-Profile-Grant`, and the token, sent in
// `Authorization`, are secrets: nothing here logs a header, and the HTTPS
// client logs nothing. Only a ticket that this program's bridge verified is
// taken, because its claims pick the profile served offline.
//
// Blocking; runs on the caller's (blocking-pool) thread, holds no lock but the
// cache's. Any number of calls may run at once.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser-bridge/server/tickets.hpp"
#include "cloud/transport.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::member_profile {

inline constexpr std::size_t largest_answer = 524'288;

using Ticket = std::optional<browser_bridge::server::VerifiedTicket>;

[[nodiscard]] core::Result<core::json::Value> handle_member_profile(const std::string& data_dir,
                                                                    const std::string& token, const std::string& member,
                                                                    const std::string& namespace_name,
                                                                    const Ticket& ticket,
                                                                    const core::json::Value& request);

// What the endpoint reaches out to: the web service, and the local gateway's
// status for the bridge flag. The program's are the gateway-aware HTTPS
// client (5 s to connect, 15 s for the whole request) and the gateway probe.
struct ProfileService {
  // Builds one client per call; null when it cannot be built.
  std::function<std::shared_ptr<cloud::Transport>()> client;
  std::function<core::json::Value()> gateway_status;
};

[[nodiscard]] core::Result<core::json::Value> handle_member_profile(
    const ProfileService& service, const std::string& data_dir, const std::string& token, const std::string& member,
    const std::string& namespace_name, const Ticket& ticket, const core::json::Value& request);

// The endpoint as its callers hold it, so that their tests can put another
// in its place.
using Endpoint = std::function<core::Result<core::json::Value>(
    const std::string& data_dir, const std::string& token, const std::string& member, const std::string& namespace_name,
    const Ticket& ticket, const core::json::Value& request)>;

}  // namespace app::member_profile
