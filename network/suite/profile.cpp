/*
 * Checks, compares, writes and reads the profile that ties a band member to an installation and a
 * device. profile_text and parse_profile are each other's counterpart and must agree on member
 * names and on leaving out revision 0. Parsing judges only the shape of the text; whether the
 * values are acceptable is decided separately by validate_suite_profile.
 */
#include "network/suite/profile.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "core/json/object_text.hpp"
#include "core/json/reader.hpp"
#include "core/text/uuid.hpp"
#include "network/suite/members.hpp"

namespace network {
namespace {

using core::json::Value;

// The bound itself is excluded, so 2^53 - 1 is the largest revision; whole numbers up to there are
// exact in a double as well.
constexpr std::uint64_t revision_bound = std::uint64_t{1} << 53;

std::optional<std::uint64_t> whole_number(const Value& value) {
  if (core::json::number_kind(value) != core::json::NumberKind::unsigned_integer) return std::nullopt;
  return value.get<std::uint64_t>();
}

// The pointer refers into the parsed document and is valid only as long as that lives;
// parse_profile copies the texts into the Profile before its document goes.
const std::string* text_of(const Value& object, const char* name) {
  const auto member = object.find(name);
  return member != object.end() && member->is_string() ? &member->get_ref<const std::string&>() : nullptr;
}

}  // namespace

// Every broken rule gives the same message, so the caller cannot tell a wrong version from an
// unknown member.
core::Result<void> validate_suite_profile(const Profile& profile) {
  const bool known_member =
      std::find(suite::member_names.begin(), suite::member_names.end(), profile.member) != suite::member_names.end();
  if (profile.revision >= revision_bound || profile.version != 1 ||
      profile.namespace_name != suite::profile_namespace || !known_member ||
      !core::text::is_uuid_text(profile.installation_id) || !core::text::is_uuid_text(profile.device_id))
    return core::fail("De bandtoegang hoort niet bij een geldige vaste gebruiker");
  return core::ok();
}

// The revision counts too, so a profile before and after a rename is not equal.
bool suite_identity_eq(const Profile& a, const Profile& b) {
  return a.version == b.version && a.revision == b.revision && a.namespace_name == b.namespace_name &&
         a.member == b.member && a.installation_id == b.installation_id && a.device_id == b.device_id;
}

std::string profile_text(const Profile& profile) {
  std::string text;
  core::json::ObjectText object(text);
  object.number("version", profile.version);
  // Revision 0 is left out, and parse_profile reads a missing revision as 0, so the value survives
  // the round trip.
  if (profile.revision != 0) object.number("revision", profile.revision);
  object.text("namespace", profile.namespace_name);
  object.text("member", profile.member);
  object.text("installation_id", profile.installation_id);
  object.text("device_id", profile.device_id);
  object.close();
  return text;
}

std::optional<Profile> parse_profile(std::string_view text) {
  auto document = core::json::read_document(text, profile_file_limit);
  if (!document) return std::nullopt;
  const Value& object = document->value;
  // Duplicates are looked up in the notes, because the parsed object alone holds one value per
  // name.
  if (!object.is_object() || document->notes.duplicate_in(object) != nullptr) return std::nullopt;
  constexpr std::array<std::string_view, 6> known{"version", "revision",        "namespace",
                                                  "member",  "installation_id", "device_id"};
  for (const auto& [name, value] : object.items()) {
    // One unknown name refuses the whole text, so a new profile member must be added to this list
    // as well as to profile_text.
    if (std::find(known.begin(), known.end(), name) == known.end()) return std::nullopt;
  }
  const auto version = object.find("version");
  const auto revision = object.find("revision");
  const auto* namespace_name = text_of(object, "namespace");
  const auto* member = text_of(object, "member");
  const auto* installation = text_of(object, "installation_id");
  const auto* device = text_of(object, "device_id");
  if (version == object.end() || !namespace_name || !member || !installation || !device) return std::nullopt;
  const auto version_number = whole_number(*version);
  const auto revision_number = revision == object.end() ? std::optional<std::uint64_t>(0) : whole_number(*revision);
  // The limit of 255 keeps the cast below from wrapping: 257 would otherwise turn into version 1.
  // A version of 2 does parse, and validate_suite_profile refuses it.
  if (!version_number || *version_number > 255 || !revision_number) return std::nullopt;
  return Profile{
      static_cast<std::uint8_t>(*version_number), *revision_number, *namespace_name, *member, *installation, *device};
}

}  // namespace network
