#pragma once
// `network::Profile`: the band identity of one installation, shared by the
// suite's apps in `suite-profile.json`: which of the band's fixed members
// uses this device, under which namespace, and the ids of the installation
// and of the device's online access.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace network {

struct Profile {
  std::uint8_t version = 1;
  std::uint64_t revision = 0;  // raised with each change of the member name
  std::string namespace_name;  // `namespace` in JSON
  std::string member;
  std::string installation_id;
  std::string device_id;
};

inline constexpr std::size_t profile_file_limit = 4'096;

// Nothing, or "De bandtoegang hoort niet bij een geldige vaste gebruiker":
// revision below 2^53, version 1, namespace "divadi", a fixed member name,
// both ids UUID texts.
[[nodiscard]] core::Result<void> validate_suite_profile(const Profile& profile);

// All six fields equal.
[[nodiscard]] bool suite_identity_eq(const Profile& a, const Profile& b);

// The file's compact text, members in declared order, `revision` left out
// while it is 0.
[[nodiscard]] std::string profile_text(const Profile& profile);

// One object with each member at most once, no other member, `revision`
// optional; none for anything else. Values are not validated here.
[[nodiscard]] std::optional<Profile> parse_profile(std::string_view text);

}  // namespace network
