/*
 * Checks how a profile key is chosen and when a document counts as the one asked for. The first
 * test sends claims through ticket_of and resolve_profile_key, and outcome() flattens key or
 * refusal to one string so that a single table covers both. The second test changes one member at
 * a time of a valid document and asks document_matches. Both start from a valid base,
 * setlist_claims() or document(), so a refusal can be traced to the one thing a case changes.
 */
#include "app/member_profile/identity_checks.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/tests/bridge_fixture.hpp"

namespace app::member_profile {
namespace {

using browser_bridge::server::LocalAccess;
using browser_bridge::server::LocalClaims;
using core::json::Value;

// Filled by position, so the order must follow the struct's fields. The second value is the id and
// the eighth the issuer, which the key joins the other way round: "local:", issuer, ":", id.
LocalClaims setlist_claims() {
  return {1,
          "7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6071",
          "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d",
          "setlist",
          "library",
          false,
          "band-ns",
          "0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13",
          1,
          2};
}

LocalAccess ticket_of(const LocalClaims& claims) {
  LocalAccess ticket;
  // Nothing but the payload is filled in, and that is enough to get a key: the claims are read
  // from this text.
  ticket.payload = browser_bridge::server::local_claims_text(claims);
  return ticket;
}

std::string outcome(std::string_view member, std::string_view namespace_name,
                    const std::optional<LocalAccess>& ticket) {
  const auto key = resolve_profile_key(member, namespace_name, ticket);
  return key ? *key : "refused: " + key.error().message;
}

// Every road to a profile key, and every refusal with its message.
TEST(MemberProfileIdentity, ProfileKeys) {
  const std::string missing = "refused: Persoonlijke profielgebruiker ontbreekt";
  const std::string other = "refused: Lokaal ticket hoort niet bij dit profiel";
  const std::string invalid = "refused: Lokaal toegangsticket ongeldig";
  const std::string setlist_key = "local:0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13:7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6071";

  // A setlist ticket must be read-only and go with an empty member; a mix ticket must be writable
  // and name the same member as the request. These copies each break or meet one side of that
  // rule.
  auto writable = setlist_claims();
  writable.writable = true;
  auto mix = setlist_claims();
  mix.service = "mix";
  mix.member = "Anna";
  mix.writable = true;
  auto mix_read_only = mix;
  mix_read_only.writable = false;
  auto library_service = setlist_claims();
  library_service.service = "library";
  auto admin_service = setlist_claims();
  admin_service.service = "admin";
  auto eleventh = ticket_of(setlist_claims());
  // Inserting just before the closing brace keeps the payload valid JSON but adds a member to the
  // ten claims, which makes the ticket invalid.
  eleventh.payload.insert(eleventh.payload.size() - 1, ",\"extra\":1");
  auto writable_text = ticket_of(setlist_claims());
  // Replaces the five letters of the bare word with a quoted one, so the claim becomes a string
  // where a boolean is needed.
  writable_text.payload.replace(writable_text.payload.find("false"), 5, "\"false\"");

  struct Case {
    std::string member;
    std::string namespace_name;
    std::optional<LocalAccess> ticket;
    std::string expected;
  };
  // The message tells the two failures apart: a payload that can't be read as claims is invalid,
  // while readable claims that don't fit the request belong to another profile. Names and
  // namespaces are compared exactly, so "anna", "Anna " and "band-ns " are all refused.
  const Case cases[] = {
      {"Anna", "divadi", std::nullopt, "native"},
      {"", "divadi", std::nullopt, missing},
      {"anna", "divadi", std::nullopt, missing},
      {"Anna ", "divadi", std::nullopt, missing},
      {"", "band-ns", ticket_of(setlist_claims()), setlist_key},
      {"Anna", "band-ns", ticket_of(setlist_claims()), other},
      {"", "band-ns", ticket_of(writable), other},
      {"", "band-ns ", ticket_of(setlist_claims()), other},
      {"Anna", "band-ns", ticket_of(mix),
       "local:0b7e3c1a-5d2f-4e8b-9a61-2f4c8d9e0a13:7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6071"},
      {"Bram", "band-ns", ticket_of(mix), other},
      {"Anna", "band-ns", ticket_of(mix_read_only), other},
      {"", "band-ns", ticket_of(library_service), other},
      {"library", "band-ns", ticket_of(library_service), other},
      {"", "band-ns", ticket_of(admin_service), other},
      {"", "band-ns", eleventh, invalid},
      {"", "band-ns", writable_text, invalid},
      {"", "band-ns", LocalAccess{}, invalid},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(c.member, c.namespace_name, c.ticket), c.expected)
        << c.member << " / " << c.namespace_name << " / " << (c.ticket ? c.ticket->payload : "no ticket");
  // The key can also be had from the ticket alone, with no member or namespace; a payload that
  // can't be read gives nothing.
  EXPECT_EQ(local_profile_key(ticket_of(setlist_claims())), setlist_key);
  EXPECT_EQ(local_profile_key(eleventh), std::nullopt);
}

// The "updated" member is not needed for a match and does not prevent one.
Value document() {
  return {{"protocol", "divadi-member-profile-1"},
          {"member", "Anna"},
          {"namespace", "band-ns"},
          {"revision", 3},
          {"data", Value::object()},
          {"updated", "later"}};
}

Value with(const char* name, const Value& value) {
  auto changed = document();
  // A discarded value stands for "remove this member", which lets one table hold both changed and
  // missing members; null would not do, as it is a value a document can hold.
  if (value.is_discarded()) changed.erase(name);
  else changed[name] = value;
  return changed;
}

// What makes a document one of the member and namespace asked for.
TEST(MemberProfileIdentity, DocumentMatches) {
  const Value gone(Value::value_t::discarded);
  struct Case {
    Value document;
    std::string member;
    bool matches;
  };
  // The revision may be any unsigned 64-bit integer from 0 up to 18446744073709551615. 3.0 is
  // refused although it equals 3, because it is stored as a floating-point number. An empty member
  // accepts any known name: Bram passes, Piet does not.
  const Case cases[] = {
      {document(), "Anna", true},
      {document(), "", true},
      {with("revision", 0), "Anna", true},
      {with("revision", 18446744073709551615ull), "Anna", true},
      {with("revision", 3.0), "Anna", false},
      {with("revision", -1), "Anna", false},
      {with("revision", "3"), "Anna", false},
      {with("revision", gone), "Anna", false},
      {document(), "Bram", false},
      {with("member", "Piet"), "", false},
      {with("member", "Bram"), "", true},
      {with("member", 1), "", false},
      {with("protocol", "divadi-member-profile-2"), "Anna", false},
      {with("namespace", "other"), "Anna", false},
      {with("data", Value::array()), "Anna", false},
      {with("data", gone), "Anna", false},
      {Value::array(), "Anna", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(document_matches(c.document, c.member, "band-ns"), c.matches) << c.document.dump() << " for " << c.member;

  // A namespace may have 1 to 160 characters. Both sides are equal in all three checks, so the two
  // refusals come from the length alone.
  const std::string longest(160, 'n');
  EXPECT_TRUE(document_matches(with("namespace", longest), "Anna", longest));
  EXPECT_FALSE(document_matches(with("namespace", longest + "n"), "Anna", longest + "n"));
  EXPECT_FALSE(document_matches(with("namespace", ""), "Anna", ""));
}

}  // namespace
}  // namespace app::member_profile
