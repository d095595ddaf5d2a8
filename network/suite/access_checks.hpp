#pragma once
// What the web service says about this device's online access, checked
// against the suite profile: the band's manifest when the device joins, and
// a received access when the member name changes.

#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/suite/profile.hpp"

namespace network {

// The new profile (revision 0) of this installation from the band's
// manifest: its `device_id` must have exactly one unrevoked entry in
// `devices`, of this installation, under the online link's protocol.
[[nodiscard]] core::Result<Profile> check_manifest_device(const core::json::Value& manifest,
                                                          const std::string& installation_id,
                                                          const std::string& member);

// The profile that a received access stands for: the same identity as
// `current`, the expected member (a new name raises the revision by one)
// and a code of this system's online link.
[[nodiscard]] core::Result<Profile> check_received_access(const Profile& current, const core::json::Value& received,
                                                          const std::string& expected_member,
                                                          const std::optional<std::string>& expected_rest);

}  // namespace network
