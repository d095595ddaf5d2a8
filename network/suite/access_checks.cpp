/*
 * Builds a suite profile from JSON supplied by the web service and refuses it unless it belongs to
 * this installation. check_manifest_device makes a first profile from the band's manifest, and
 * check_received_access makes the successor of an existing one. Both read members by type without
 * assuming they exist, and both pass their result through validate_suite_profile before returning
 * it.
 */
#include "network/suite/access_checks.hpp"

#include "network/suite/members.hpp"

namespace network {
namespace {

using core::json::Value;

constexpr const char* foreign_access = "De bestaande online toegang hoort niet bij deze installatie. Niets vervangen.";

bool text_equals(const Value& object, const char* name, std::string_view expected) {
  const auto member = object.find(name);
  return member != object.end() && member->is_string() && member->get_ref<const std::string&>() == expected;
}

// A missing member and one that is not a string look the same to the caller; in
// check_received_access both end in a refusal, because the empty text fails the profile check.
std::string text_or_empty(const Value& object, const char* name) {
  const auto member = object.find(name);
  return member != object.end() && member->is_string() ? member->get<std::string>() : std::string();
}

bool is_entry_of(const Value& entry, const std::string& device_id) {
  return entry.is_object() && text_equals(entry, "id", device_id);
}

}  // namespace

core::Result<Profile> check_manifest_device(const Value& manifest, const std::string& installation_id,
                                            const std::string& member) {
  // A manifest that is no object also yields end(), so it gets the same message as a missing
  // device_id.
  const auto device = manifest.is_object() ? manifest.find("device_id") : manifest.end();
  if (device == manifest.end() || !device->is_string()) return core::fail("Bestaande online apparaatcode ontbreekt");
  const auto& device_id = device->get_ref<const std::string&>();
  const auto devices = manifest.find("devices");
  if (devices == manifest.end() || !devices->is_array()) return core::fail("Bestaande apparatenlijst ontbreekt");
  auto own = devices->begin();
  while (own != devices->end() && !is_entry_of(*own, device_id)) ++own;
  // Must return before the search for repeats, since std::next needs an entry to step from.
  if (own == devices->end()) return core::fail("Bestaand toestel ontbreekt in het eigen manifest");

  bool repeated = false;
  // A second entry with the same id makes the manifest ambiguous, for example one revoked and one
  // not, so it is refused instead of trusting the first.
  for (auto later = std::next(own); later != devices->end(); ++later)
    repeated = repeated || is_entry_of(*later, device_id);
  // The member has to be present and null: an entry without revoked_at is refused just like a
  // revoked one.
  const auto revoked = own->find("revoked_at");
  if (!text_equals(manifest, "protocol", suite::online_version_tag) || repeated ||
      !text_equals(*own, "installation_id", installation_id) || revoked == own->end() || !revoked->is_null())
    return core::fail(foreign_access);

  Profile profile{1, 0, std::string(suite::profile_namespace), member, installation_id, device_id};
  CORE_CHECK(validate_suite_profile(profile));
  return profile;
}

core::Result<Profile> check_received_access(const Profile& current, const Value& received,
                                            const std::string& expected_member,
                                            const std::optional<std::string>& expected_rest) {
  CORE_CHECK(validate_suite_profile(current));
  const auto code = received.is_object() ? received.find("code") : received.end();
  const bool ours = code != received.end() && code->is_string() && code->get_ref<const std::string&>().size() > 32 &&
                    code->get_ref<const std::string&>().starts_with(suite::access_code_prefix);
  if (!ours) return core::fail("De ontvangen toegang heeft een andere herkomst");

  // The same name keeps the revision, a new name adds one: 3 stays 3 or becomes 4. A rename at
  // 2^53 - 1 gives 2^53, which validate_suite_profile refuses.
  const bool renamed = expected_member != current.member;
  Profile candidate{1,
                    current.revision + (renamed ? 1 : 0),
                    text_or_empty(received, "namespace"),
                    text_or_empty(received, "member"),
                    text_or_empty(received, "installation_id"),
                    text_or_empty(received, "device_id")};
  CORE_CHECK(validate_suite_profile(candidate));
  // Without expected_rest the part after the prefix is not compared.
  const bool code_matches =
      !expected_rest || code->get_ref<const std::string&>() == std::string(suite::access_code_prefix) + *expected_rest;
  // Ids are compared as text, so the same UUID in another letter case counts as a different one.
  if (candidate.namespace_name != current.namespace_name || candidate.installation_id != current.installation_id ||
      candidate.device_id != current.device_id || candidate.member != expected_member || !code_matches)
    return core::fail("De ontvangen naamwissel hoort niet bij de bestaande toesteltoegang. Niets vervangen.");
  return candidate;
}

}  // namespace network
