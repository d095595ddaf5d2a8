/*
 * Performs one bounded GET and returns the parsed body or a fixed message. The tests run from
 * cheap to costly: a refused route builds no client, and a body is parsed only when its status is
 * a success, its transfer is whole and its size is within the limit.
 */
#include "app/online/service_document.hpp"

#include "app/online/messages.hpp"
#include "cloud/constants.hpp"
#include "cloud/https_transport.hpp"
#include "cloud/records.hpp"

namespace app {
namespace {

using core::fail;

// The bare prefix `snapshots/` passes too; the shape of the id and hash is checked by
// `snapshot_route`.
bool allowed_route(std::string_view route) {
  return route == "pairing" || route == "manifest" || (route.size() >= 10 && route.starts_with("snapshots/"));
}

}  // namespace

std::shared_ptr<cloud::Transport> direct_document_client(std::size_t limit) { return cloud::document_transport(limit); }

core::Result<core::json::Value> cloud_get_json(std::string_view route, std::string_view token, std::size_t limit,
                                               const DocumentClient& client) {
  namespace messages = online::messages;
  if (!allowed_route(route)) return fail(std::string(messages::unknown_route));
  const auto transport = client(limit);
  if (transport == nullptr) return fail(std::string(messages::client_unavailable));
  const cloud::Request request{"GET",
                               std::string(cloud::service_origin) + std::string(cloud::base_path) + std::string(route),
                               std::string(token),
                               {},
                               {}};
  // The extra byte separates a full body from one that is too long: with a limit of 262,144, that
  // many bytes pass and 262,145 are refused below.
  const auto reply = transport->send(request, limit + 1);
  if (!reply) return fail(std::string(messages::needs_internet));
  if (reply->status < 200 || reply->status > 299) return fail(std::string(messages::not_confirmed));
  if (reply->broken) return fail(std::string(messages::transfer_broken));
  if (reply->body.size() > limit) return fail(std::string(messages::reply_too_large));
  auto document = cloud::parse_json_body(reply->body);
  if (!document) return fail(std::string(messages::reply_invalid));
  return std::move(document->value);
}

}  // namespace app
