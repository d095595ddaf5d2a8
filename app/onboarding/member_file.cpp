/*
 * Keeps the fixed user that an approved join recorded and turns that record into the suite
 * profile. read_member_file asks the suite store first and converts the member file when the store
 * has nothing, while read_member_bytes hands out the raw text without interpreting it.
 */
#include "app/onboarding/member_file.hpp"

#include "app/onboarding/messages.hpp"
#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "network/suite/members.hpp"
#include "network/suite/store.hpp"

namespace app::onboarding {

using core::json::Value;

core::Result<void> write_member_file(const std::string& folder, const Value& value) {
  const std::string path = folder + "/" + member_file_name;
  if (!core::files::replace_file(path, core::files::temporary_path(path), core::json::canonical_text(value)))
    return core::fail(messages::not_saved);
  return core::ok();
}

std::optional<std::string> read_member_bytes(const std::string& folder, std::size_t limit) {
  auto read = core::files::read_limited(folder + "/" + member_file_name, limit);
  if (read.outcome != core::files::LimitedRead::Outcome::text) return std::nullopt;
  return std::move(read.text);
}

core::Result<std::optional<network::Profile>> read_member_file(const std::string& folder,
                                                               const std::string& installation_id) {
  CORE_TRY(auto stored, network::load_suite_profile(folder));
  // A stored profile ends the search before the member file is opened, so a damaged member file no
  // longer matters by then.
  if (stored) return stored;
  const auto read = core::files::read_limited(folder + "/" + member_file_name, max_member_file_bytes);
  using Outcome = core::files::LimitedRead::Outcome;
  // Absence is kept apart from a failed read; otherwise a device with an unreadable record would
  // pass for one without a user.
  if (read.outcome == Outcome::absent) return std::optional<network::Profile>();
  if (read.outcome == Outcome::unreadable) return core::fail(messages::member_unreadable);
  if (read.outcome == Outcome::too_large) return core::fail(messages::member_invalid);
  const auto value = core::json::read(read.text, max_member_file_bytes);
  if (!value) return core::fail(messages::member_invalid);
  // value() throws on anything but an object, so the type is tested first. The flag must be the
  // boolean true: {"applied": 1} gives no profile, and neither does [].
  if (!value->is_object() || value->value("applied", Value()) != Value(true)) return std::optional<network::Profile>();
  const auto text = [&](const char* key) {
    const std::string* found = core::json::text_member(*value, key);
    return found ? *found : std::string();
  };
  network::Profile profile{
      1, 0, std::string(network::suite::profile_namespace), text("member"), installation_id, text("id")};
  CORE_CHECK(network::validate_suite_profile(profile));
  // Validation comes before this save, so a refused profile does not reach the store.
  CORE_CHECK(network::save_suite_profile(folder, profile));
  return std::optional<network::Profile>(std::move(profile));
}

bool profile_differs(const std::string& member, const std::string& device_id, const network::Profile& profile) {
  return profile.member != member || profile.device_id != device_id;
}

}  // namespace app::onboarding
