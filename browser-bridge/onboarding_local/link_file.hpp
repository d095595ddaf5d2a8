#pragma once
// `onboarding-local.json`: where this app's same-computer onboarding link
// listens and the key of its channel, in the record and text that every
// same-computer link shares (network/local_link/link_file.hpp).

#include "network/local_link/link_file.hpp"

namespace browser_bridge::onboarding_local {

inline constexpr const char* link_file_name = "onboarding-local.json";

using network::local_link::Endpoint;
using network::local_link::Key;
using network::local_link::max_link_file_bytes;
using network::local_link::publish_link_file;
using network::local_link::read_link_file;
using network::local_link::remove_link_file_if_ours;
using network::local_link::write_link_file;

}  // namespace browser_bridge::onboarding_local
