/*
 * Turns a parsed manifest into the update state for one app on one platform. It checks the app,
 * the running version and the schema, scans the list for the single matching entry, validates that
 * entry and compares its version with the running one. Entries for other apps or platforms are
 * skipped without validation, so a mistake in one of them does not block this device. The first
 * failed check ends the evaluation with its own message.
 */
#include "network/updates/manifest.hpp"

#include "core/maker_origin.hpp"
#include "network/updates/messages.hpp"
#include "network/updates/release_rules.hpp"

namespace network::updates {
namespace {

using core::json::NumberKind;
using core::json::Value;

// A list of 20 passes; 21 entries refuse the whole manifest before any entry is looked at.
constexpr std::size_t max_releases = 20;

// Needs an object, which evaluate_manifest tests first. The number kind is tested before the
// value, so the text "1" does not count as schema 1.
bool is_schema_one(const Value& manifest) {
  const auto it = manifest.find("schema");
  return it != manifest.end() && core::json::number_kind(*it) == NumberKind::unsigned_integer &&
         it->get<std::uint64_t>() == 1;
}

bool text_equals(const Value& entry, std::string_view key, std::string_view expected) {
  const auto* text = core::json::text_member(entry, key);
  return text != nullptr && *text == expected;
}

// An absent key gives a shared empty value, so callers reject absent and wrongly typed members
// through one check. It is static because a reference is returned; a found member is likewise a
// reference into `object`, which must outlive it.
const Value& member(const Value& object, std::string_view key) {
  static const Value missing;
  const auto it = object.find(key);
  return it == object.end() ? missing : *it;
}

// Both bounds are inclusive: for minSdk, 24 and 100 pass while 23 and 101 give none.
std::optional<std::uint64_t> whole_number_in(const Value& value, std::uint64_t low, std::uint64_t high) {
  if (core::json::number_kind(value) != NumberKind::unsigned_integer) return std::nullopt;
  const auto n = value.get<std::uint64_t>();
  if (n < low || n > high) return std::nullopt;
  return n;
}

// Checks all four members before writing the first, so a failure leaves `release` as it was.
core::Result<void> add_android_members(const Value& entry, Value& release) {
  const auto package = is_valid_package_name(core::json::text_member(entry, "packageName"));
  if (!package) return core::fail(messages::missing_package_name);
  const auto code = whole_number_in(member(entry, "versionCode"), 1, UINT64_MAX);
  if (!code) return core::fail(messages::missing_version_code);
  const auto sdk = whole_number_in(member(entry, "minSdk"), 24, 100);
  if (!sdk) return core::fail(messages::missing_min_sdk);
  auto abis = valid_abis(member(entry, "abis"));
  if (!abis) return core::fail(messages::missing_abis);
  release["packageName"] = *package;
  release["versionCode"] = *code;
  release["minSdk"] = *sdk;
  release["abis"] = std::move(*abis);
  return core::ok();
}

// The release object of the one selected entry, checked member by member.
core::Result<Value> checked_release(const Value& entry, std::string_view app, std::string_view platform) {
  const auto* version = core::json::text_member(entry, "version");
  if (version == nullptr || !parse_version(*version)) return core::fail(messages::invalid_version);
  const auto* url = core::json::text_member(entry, "url");
  if (url == nullptr || !is_managed_download_url(*url)) return core::fail(messages::invalid_url);
  const auto size = valid_size(member(entry, "size"));
  if (!size) return core::fail(messages::invalid_size);
  const auto* sha256 = core::json::text_member(entry, "sha256");
  if (sha256 == nullptr || !is_sha256_text(*sha256)) return core::fail(messages::missing_sha256);
  const auto ending = platform_ending(platform);
  if (!ending) return core::fail(messages::no_download_for_device);
  // Compared with the very end of the address, so anything following the ending makes it fail.
  if (!url->ends_with(*ending)) return core::fail(messages::wrong_ending);
  Value release{{"app", app},  {"platform", platform}, {"version", *version},
                {"url", *url}, {"size", *size},        {"sha256", *sha256}};
  if (platform == "android") CORE_CHECK(add_android_members(entry, release));
  return release;
}

}  // namespace

std::string manifest_url() { return std::string(core::maker_origin) + "/downloads/updates.json"; }

std::string fallback_url() { return std::string(core::maker_origin) + "/apps/downloads/"; }

core::Result<Value> evaluate_manifest(const Value& manifest, std::string_view app, std::string_view platform,
                                      std::string_view running_version) {
  const auto running = parse_version(running_version);
  // This check also makes the later dereference of `running` valid.
  if (!is_known_app(app) || !running) return core::fail(messages::unknown_app_version);
  if (!manifest.is_object() || !is_schema_one(manifest)) return core::fail(messages::unsupported_schema);
  const Value& releases = member(manifest, "releases");
  if (!releases.is_array() || releases.size() > max_releases) return core::fail(messages::invalid_manifest);

  const Value* selected = nullptr;
  for (const Value& entry : releases) {
    if (!entry.is_object() || !text_equals(entry, "app", app) || !text_equals(entry, "platform", platform)) continue;
    // Even two identical entries are refused, since nothing here ranks one above the other.
    if (selected != nullptr) return core::fail(messages::duplicate_releases);
    // Points into `manifest`, not into a copy, because `releases` is a reference.
    selected = &entry;
  }
  Value state{{"current", running_version}, {"fallback", fallback_url()}};
  // Having no matching entry is a successful answer with a message, not a failure.
  if (selected == nullptr) {
    state["status"] = "unsupported";
    state["message"] = messages::unsupported_message;
    return state;
  }
  CORE_TRY(Value release, checked_release(*selected, app, platform));
  // The dereference relies on checked_release having parsed this same text. It must come before
  // `release` is moved into the state. Only a strictly higher version counts: running 1.3.0 with
  // 1.2.0 or 1.3.0 offered gives "current".
  const bool newer = *parse_version(release["version"].get_ref<const std::string&>()) > *running;
  state["status"] = newer ? "available" : "current";
  state["release"] = std::move(release);
  return state;
}

}  // namespace network::updates
