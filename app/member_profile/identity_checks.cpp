/*
 * Ties a request to one cache key and a document to one member and namespace. resolve_profile_key
 * reads the ticket's claims, compares them with the request, and only then builds the key;
 * document_matches holds a document against the same member and namespace. In both, an empty
 * member stands for a caller who names nobody. The functions share no state, so they can be called
 * in any order.
 */
#include "app/member_profile/identity_checks.hpp"

#include <algorithm>

#include "app/member_profile/messages.hpp"
#include "network/suite/members.hpp"

namespace app::member_profile {
namespace {

using browser_bridge::server::LocalClaims;
using core::json::Value;

bool fits_service(const LocalClaims& claims, std::string_view member) {
  if (claims.service == "setlist") return member.empty() && claims.member == "library" && !claims.writable;
  if (claims.service == "mix") return claims.member == member && claims.writable;
  return false;
}

// Issuer "a" with id "7" gives "local:a:7". The "local:" prefix keeps a ticket's key from ever
// equaling native_profile_key.
std::string key_of(const LocalClaims& claims) { return "local:" + claims.issuer + ":" + claims.id; }

bool text_is(const Value& document, std::string_view name, std::string_view expected) {
  const auto* text = core::json::text_member(document, name);
  return text != nullptr && *text == expected;
}

// The kind is tested, not just the presence: 0 and 12 pass, while -1, 1.5 and the string "12" do
// not.
bool is_revision(const Value& document) {
  const auto it = document.find("revision");
  return it != document.end() && core::json::number_kind(*it) == core::json::NumberKind::unsigned_integer;
}

bool is_member_for(const Value& document, std::string_view member) {
  const auto* text = core::json::text_member(document, "member");
  if (text == nullptr) return false;
  return member.empty() ? is_roster_member(*text) : *text == member;
}

// Equality alone would let an empty namespace match an empty request. The length tests refuse
// empty names and names over longest_name even when both sides agree.
bool is_namespace(const Value& document, std::string_view namespace_name) {
  const auto* text = core::json::text_member(document, "namespace");
  return text != nullptr && !text->empty() && text->size() <= longest_name && *text == namespace_name;
}

}  // namespace

bool is_roster_member(std::string_view name) {
  const auto& roster = network::suite::member_names;
  return std::find(roster.begin(), roster.end(), name) != roster.end();
}

core::Result<LocalClaims> read_local_claims(std::string_view payload) {
  auto claims = browser_bridge::server::parse_local_claims(payload);
  if (!claims) return core::fail(messages::ticket_invalid);
  return std::move(claims).value();
}

// Drops the reason for a failure and compares nothing with a request; write_profile_cache uses it
// only to choose the key it stores under.
std::optional<std::string> local_profile_key(const browser_bridge::server::LocalAccess& ticket) {
  const auto claims = read_local_claims(ticket.payload);
  if (!claims) return std::nullopt;
  return key_of(*claims);
}

core::Result<std::string> resolve_profile_key(std::string_view member, std::string_view namespace_name,
                                              const std::optional<browser_bridge::server::LocalAccess>& ticket) {
  if (!ticket) {
    if (!is_roster_member(member)) return core::fail(messages::member_missing);
    return std::string(native_profile_key);
  }
  CORE_TRY(const auto claims, read_local_claims(ticket->payload));
  // A wrong namespace and a wrong member or service give the same message, so the caller cannot
  // tell which of them differed.
  if (claims.namespace_ != namespace_name || !fits_service(claims, member))
    return core::fail(messages::ticket_other_profile);
  return key_of(claims);
}

bool document_matches(const Value& document, std::string_view member, std::string_view namespace_name) {
  if (!document.is_object() || !is_member_for(document, member)) return false;
  if (!text_is(document, "protocol", profile_protocol) || !is_namespace(document, namespace_name)) return false;
  const auto data = document.find("data");
  // The comparison with end() must stay before data->is_object(), because an end iterator may not
  // be dereferenced.
  return is_revision(document) && data != document.end() && data->is_object();
}

}  // namespace app::member_profile
