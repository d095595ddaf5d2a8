#pragma once
// The device's fixed user: the suite profile when there is one, else the
// member an approved join recorded in `onboarding-member.json` (one compact
// object {applied, id, member}), which the first read turns into the suite
// profile. Every caller holds the band-access lock, so writer and readers
// never overlap; the member file is never deleted here.

#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/suite/profile.hpp"

namespace app::onboarding {

inline constexpr const char* member_file_name = "onboarding-member.json";
inline constexpr std::size_t max_member_file_bytes = 4096;

// Replaces the file with the compact text of `value` through
// `onboarding-member.tmp` (0600, flushed, renamed, the folder flushed);
// "Koppelstatus niet opgeslagen" when a step fails, the old file kept.
[[nodiscard]] core::Result<void> write_member_file(const std::string& folder, const core::json::Value& value);

// The member file's bytes; none when it cannot be read within `limit`
// bytes (missing included).
[[nodiscard]] std::optional<std::string> read_member_bytes(const std::string& folder, std::size_t limit);

// The stored suite profile; else, for an applied member file, the profile
// it stands for (version 1, revision 0, this installation), validated and
// saved; else none. "Bestaande gebruiker niet leesbaar", "Bestaande
// gebruiker ongeldig" (over 4,096 bytes, or not one JSON value), and the
// suite profile's own messages.
[[nodiscard]] core::Result<std::optional<network::Profile>> read_member_file(const std::string& folder,
                                                                             const std::string& installation_id);

// True unless the profile is of `member` and `device_id`, byte for byte.
[[nodiscard]] bool profile_differs(const std::string& member, const std::string& device_id,
                                   const network::Profile& profile);

}  // namespace app::onboarding
