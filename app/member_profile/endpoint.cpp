/*
 * Carries one member profile request to the cloud service and back. The request, the identity and
 * the profile key are settled first, so a refused request sends nothing. The answer is then
 * parsed, compared with the caller's member and namespace where it holds a document, and cached
 * when it is current. That cache serves a later read when the service gives no reply; a write has
 * no such fallback.
 */
#include "app/member_profile/endpoint.hpp"

#include "app/member_profile/identity_checks.hpp"
#include "app/member_profile/messages.hpp"
#include "app/member_profile/profile_cache.hpp"
#include "app/member_profile/profile_request.hpp"
#include "cloud/constants.hpp"
#include "cloud/https_transport.hpp"
#include "core/json/reader.hpp"
#include "network/gateway/status.hpp"

namespace app::member_profile {
namespace {

using core::json::Value;

// Bundles the handler's arguments for the helpers by reference, so it must not outlive the call
// that made it.
struct Asked {
  const std::string& data_dir;
  const std::string& token;
  const std::string& member;
  const std::string& namespace_name;
  const Ticket& ticket;
  const std::string& profile_key;
};

// Copies just the `LocalAccess` part out of the ticket; the key lookup and the cache take that
// part, while the grant header is written from the whole ticket.
std::optional<browser_bridge::server::LocalAccess> plain(const Ticket& ticket) {
  if (!ticket) return std::nullopt;
  return static_cast<const browser_bridge::server::LocalAccess&>(*ticket);
}

cloud::Request outgoing(const Asked& asked, const ProfileCall& call) {
  cloud::Request request{call.put ? "PUT" : "GET",
                         std::string(cloud::service_origin) + std::string(cloud::base_path) + "member-profile",
                         asked.token,
                         {{"Accept", "application/json"}},
                         call.body};
  if (asked.ticket) {
    std::string grant;
    browser_bridge::server::write_local_access(*asked.ticket, grant);
    request.headers.emplace_back("X-Divadi-Profile-Grant", std::move(grant));
  }
  // Only a write carries a precondition and a content type; a read goes out with neither.
  if (call.put) {
    request.headers.emplace_back("If-Match", call.if_match);
    request.headers.emplace_back("Content-Type", "application/json");
  }
  return request;
}

// Answers a read from the cache in the shape of an ordinary reply. The 503 is set here, as no
// service status exists, and the cached document stands apart under `cached`, so that it is not
// taken for a fresh `value`. Without a cached document the read fails.
core::Result<Value> offline_reply(const Asked& asked) {
  auto cached = read_profile_cache(asked.data_dir, asked.token, asked.member, asked.namespace_name, asked.profile_key);
  if (!cached) return core::fail(messages::get_unreachable);
  return Value{{"cached", std::move(*cached)},
               {"offline", true},
               {"status", 503},
               {"value", {{"error", std::string(messages::offline_reply)}}},
               {"via_bridge", false}};
}

core::Result<Value> parsed_answer(const cloud::Reply& reply) {
  if (reply.broken) return core::fail(messages::answer_broken);
  // The handler lets the transport take `largest_answer + 1` bytes, so a body of exactly the limit
  // passes and one byte more shows up here as too large.
  if (reply.body.size() > largest_answer) return core::fail(messages::answer_too_large);
  auto answer = core::json::read(reply.body, largest_answer);
  if (!answer) return core::fail(messages::answer_invalid);
  return std::move(answer).value();
}

// Checks the answer where it claims to be a document of the caller's, and
// caches it when the service confirmed it as the current one.
core::Result<void> check_and_cache(const Asked& asked, bool put, long status, const Value& answer) {
  const bool get_document = !put && status == 200;
  // A write's answer counts as a document only when it has a `protocol` member; a 409 without one,
  // for instance, is passed on unchecked as a plain error.
  const bool put_document =
      put && (status == 200 || status == 201 || status == 409) && answer.is_object() && answer.contains("protocol");
  if (!get_document && !put_document) return core::ok();
  if (!document_matches(answer, asked.member, asked.namespace_name))
    return core::fail(put ? messages::answer_of_other : messages::profile_of_other);
  // A 409 document is checked and handed to the caller, but it answers a refused write and so
  // leaves the cache as it was.
  if (status != 409) write_profile_cache(asked.data_dir, asked.token, plain(asked.ticket), answer);
  return core::ok();
}

bool via_bridge(const ProfileService& service) {
  if (!service.gateway_status) return false;
  const auto status = service.gateway_status();
  const auto flag = status.is_object() ? status.find("via_bridge") : status.end();
  // The object test comes first because `flag` is a real lookup only for an object; a missing or
  // non-boolean flag counts as false.
  return status.is_object() && flag != status.end() && flag->is_boolean() && flag->get<bool>();
}

}  // namespace

core::Result<Value> handle_member_profile(const ProfileService& service, const std::string& data_dir,
                                          const std::string& token, const std::string& member,
                                          const std::string& namespace_name, const Ticket& ticket,
                                          const Value& request) {
  CORE_TRY(const auto call, check_profile_request(request));
  CORE_CHECK(check_profile_identity(token, member));
  CORE_TRY(const auto profile_key, resolve_profile_key(member, namespace_name, plain(ticket)));
  const auto transport = service.client();
  if (!transport) return core::fail(messages::client_failed);
  const Asked asked{data_dir, token, member, namespace_name, ticket, profile_key};
  const auto reply = transport->send(outgoing(asked, call), largest_answer + 1);
  // No reply at all is the only case that turns to the cache; an error status from the service
  // still goes through parsing and back to the caller.
  if (!reply) {
    if (call.put) return core::fail(messages::put_unreachable);
    return offline_reply(asked);
  }
  CORE_TRY(auto answer, parsed_answer(*reply));
  // Must come before the reply is built: a document of another member or namespace ends the call
  // here and is neither cached nor returned.
  CORE_CHECK(check_and_cache(asked, call.put, reply->status, answer));
  return Value{{"status", reply->status}, {"value", std::move(answer)}, {"via_bridge", via_bridge(service)}};
}

core::Result<Value> handle_member_profile(const std::string& data_dir, const std::string& token,
                                          const std::string& member, const std::string& namespace_name,
                                          const Ticket& ticket, const Value& request) {
  // The transport is made by a function rather than up front, so one is created only after the
  // request has passed its checks.
  const ProfileService service{[] {
                                 return cloud::timed_https_transport(
                                     false,
                                     {std::chrono::seconds(5), std::chrono::seconds(15), std::chrono::seconds(0)});
                               },
                               network::gateway::probe_status};
  return handle_member_profile(service, data_dir, token, member, namespace_name, ticket, request);
}

}  // namespace app::member_profile
