/*
 * Helpers for the onboarding steps. Most read JSON tolerantly: an absent or wrongly typed value
 * becomes an ordinary result such as none, empty, null or false, not an error. The last two change
 * the live library and the cloud worker and pass the first failure back to the caller.
 */
#include "app/onboarding/adoption.hpp"

#include <algorithm>

#include "app/onboarding/messages.hpp"
#include "cloud/config.hpp"
#include "core/sync/package.hpp"
#include "network/suite/members.hpp"

namespace app::onboarding {

using core::json::Value;

std::optional<std::string> known_member_name(const Value& text) {
  // The type test must come first, since get_ref throws on a value of another type.
  if (!text.is_string()) return std::nullopt;
  const auto& name = text.get_ref<const std::string&>();
  const auto& names = network::suite::member_names;
  if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
  return name;
}

std::optional<std::string> check_access_token(const Value& text) {
  if (!text.is_string()) return std::nullopt;
  const auto& token = text.get_ref<const std::string&>();
  if (!cloud::is_device_token(token)) return std::nullopt;
  return token;
}

bool band_code_differs(std::string_view code, const Value& reply) {
  const std::string* current = core::json::text_member(reply, "code");
  return current == nullptr || *current != code;
}

Value identity_record(const network::Profile& profile) {
  Value record{{"version", profile.version},
               {"namespace", profile.namespace_name},
               {"member", profile.member},
               {"installation_id", profile.installation_id},
               {"device_id", profile.device_id}};
  if (profile.revision != 0) record["revision"] = profile.revision;
  return record;
}

std::string text_or_empty(const Value& value, std::string_view key) {
  const std::string* text = core::json::text_member(value, key);
  return text ? *text : std::string();
}

// Gives a copy, so the result does not depend on the lifetime of value. A member that is present
// but null looks the same as a missing one.
Value member_or_null(const Value& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? Value(nullptr) : *found;
}

// The comparison is strict on type: the number 1 and the text "true" both give false.
bool is_true(const Value& value, std::string_view key) {
  if (!value.is_object()) return false;
  const auto found = value.find(key);
  return found != value.end() && *found == Value(true);
}

core::Result<void> import_library(LibraryState& library, const core::sync::Store& store) {
  // The package is built before the lock is taken, so the library is held only for the import
  // itself.
  const Value body{{"store", core::sync::export_package(store)}};
  auto held = library.lock();
  if (held.poisoned()) return core::fail(messages::library_busy);
  CORE_CHECK((*held)->run_action("sync/import", body));
  return core::ok();
}

core::Result<void> cloud_connect(CloudWorker& cloud, const std::string& code, const Value& earlier) {
  CORE_CHECK(cloud.handle_action("cloud/connect", Value{{"code", code}}));
  // The contains test guards the lookup, because operator[] on a const object needs the key to
  // exist. Without an earlier false the state that cloud/connect left stands. If switching off
  // fails, the connection has already been made and is not undone.
  if (earlier.is_object() && earlier.contains("enabled") && earlier["enabled"] == Value(false))
    CORE_CHECK(cloud.handle_action("cloud/settings", Value{{"enabled", false}}));
  return core::ok();
}

}  // namespace app::onboarding
