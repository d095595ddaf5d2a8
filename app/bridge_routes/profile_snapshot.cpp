/*
 * Lets a personal link exchange a profile snapshot with the peer service, after establishing whose
 * profile it is. `profile_snapshot` first matches the local ticket with the link, then takes the
 * access token from the cloud service and has `bound_identity` find the member. The ticket does
 * not name that member; the name comes from the profile cache, which is looked up by token,
 * namespace and a key derived from the ticket. Only a snapshot that carries the same namespace and
 * member is passed on.
 */
#include "app/bridge_routes/profile_snapshot.hpp"

#include <algorithm>

#include "app/bridge_routes/messages.hpp"
#include "app/member_profile/identity_checks.hpp"
#include "app/member_profile/profile_cache.hpp"
#include "app/member_profile/profile_request.hpp"
#include "core/text/uuid.hpp"

namespace app::bridge_routes {
namespace {

using browser_bridge::server::Claims;
using browser_bridge::server::LocalClaims;
using core::json::Value;

// A link that is writable or already names a member does not count as personal.
bool is_personal_link(const Claims& claims) {
  return claims.service == "setlist" && !claims.writable && !claims.member;
}

// The member in such a ticket is the fixed word `library`, not a person, which is why the real
// member has to come from the cache.
bool is_setlist_ticket(const LocalClaims& ticket) {
  return ticket.service == "setlist" && ticket.member == "library" && !ticket.writable;
}

// All three must agree, so that a ticket issued for one browser or namespace cannot be used with
// the link of another.
bool same_link(const LocalClaims& ticket, const Claims& claims) {
  return ticket.namespace_ == claims.namespace_ && ticket.browser == claims.browser && ticket.issuer == claims.issuer;
}

// A snapshot in which either text is missing belongs to nobody and gives false.
bool snapshot_of(const Value& snapshot, const ProfileIdentity& identity) {
  const auto* namespace_name = core::json::text_member(snapshot, "namespace");
  const auto* member = core::json::text_member(snapshot, "member");
  return namespace_name != nullptr && *namespace_name == identity.namespace_name && member != nullptr &&
         *member == identity.member;
}

// The identity of the link, read once more after one profile read when the
// cache does not bind a member yet.
core::Result<ProfileIdentity> bound_identity(const SnapshotServices& services, const std::string& token,
                                             const Claims& claims,
                                             const browser_bridge::server::VerifiedTicket& ticket) {
  // Any failure of the first look-up leads to the profile read, not only a missing binding. A
  // failed read ends the attempt with its own error; after a successful one the second look-up is
  // final, so there is no loop.
  auto identity = local_profile_identity(services.data_folder, token, ticket);
  if (identity) return identity;
  CORE_CHECK(services.profiles(services.data_folder, token, "", claims.namespace_, ticket, Value{{"method", "GET"}}));
  return local_profile_identity(services.data_folder, token, ticket);
}

}  // namespace

core::Result<ProfileIdentity> local_profile_identity(const std::string& data_folder, const std::string& token,
                                                     const browser_bridge::server::LocalAccess& ticket) {
  // The token is tested first, before the ticket is read or the cache is opened with it.
  if (!member_profile::check_profile_identity(token, "")) return core::fail(messages::profile_link_invalid);
  const auto claims = member_profile::read_local_claims(ticket.payload);
  // The namespace must hold at least one byte and at most `longest_name`, and both ids must be
  // UUID texts, before any of this helps to select a cache entry.
  if (!claims || !is_setlist_ticket(*claims) || !core::text::is_uuid_text(claims->id) ||
      !core::text::is_uuid_text(claims->browser) || claims->namespace_.empty() ||
      claims->namespace_.size() > member_profile::longest_name)
    return core::fail(messages::local_ticket_invalid);
  const auto key = member_profile::local_profile_key(ticket);
  if (!key) return core::fail(messages::local_ticket_invalid);
  const auto document = member_profile::read_profile_cache(data_folder, token, "", claims->namespace_, *key);
  if (!document) return core::fail(messages::member_not_bound);
  const auto* member = core::json::text_member(*document, "member");
  // The cached document is not taken at its word: a member who is not on the roster is refused
  // here, so callers receive only roster names.
  if (member == nullptr || !member_profile::is_roster_member(*member))
    return core::fail(messages::cached_identity_invalid);
  return ProfileIdentity{claims->namespace_, *member};
}

core::Result<Value> profile_snapshot(const SnapshotServices& services, const Claims& claims,
                                     const member_profile::Ticket& ticket, const Value& body) {
  if (!is_personal_link(claims)) return core::fail(messages::offline_profile_link_only);
  if (!ticket) return core::fail(messages::local_ticket_missing);
  const auto ticket_claims = member_profile::read_local_claims(ticket->payload);
  // An unreadable ticket and a readable one of another link are told apart, so each gets its own
  // message.
  if (!ticket_claims) return core::fail(messages::local_ticket_invalid);
  if (!is_setlist_ticket(*ticket_claims) || !same_link(*ticket_claims, claims))
    return core::fail(messages::ticket_of_other_link);
  // Only the presence of the key is required at this point; its content is compared once the
  // identity is known.
  if (!body.is_object() || !body.contains("snapshot")) return core::fail(messages::snapshot_missing);
  const auto cloud = services.cloud.lock();
  // A missing cloud service and a missing token both end up as no token, and the profile then
  // stays local.
  const auto token = cloud ? cloud->access_token() : std::nullopt;
  if (!token) return core::fail(messages::profile_stays_local);
  CORE_TRY(const auto identity, bound_identity(services, *token, claims, *ticket));
  if (identity.namespace_name != claims.namespace_) return core::fail(messages::namespace_of_other_link);
  const auto& snapshot = body["snapshot"];
  // A null snapshot has no owner to compare and goes through; any other value must name exactly
  // the identity found above.
  if (!snapshot.is_null() && !snapshot_of(snapshot, identity)) return core::fail(messages::snapshot_of_other);
  const auto peer = services.peer.lock();
  if (!peer) return core::fail(messages::profile_exchange_gone);
  // JSON null is turned into an empty optional, so the peer service can tell a browser without a
  // snapshot from one that hands in its own.
  return peer->profile_exchange(identity.namespace_name, identity.member,
                                snapshot.is_null() ? std::nullopt : std::optional<Value>(snapshot));
}

}  // namespace app::bridge_routes
