#pragma once
// `mirl-local.json`: where an app's assistant tool link listens and the key
// of its channel, in the record and text every same-computer link shares
// (network/local_link/link_file.hpp). This app writes its own (server.hpp)
// and reads only the mixer app's.

#include <string>

#include "core/result.hpp"
#include "network/local_link/link_file.hpp"

namespace mirl::local {

inline constexpr const char* link_file_name = "mirl-local.json";

using network::local_link::Endpoint;

// The link file at `path`: the object form or the array [port, key]; the
// messages of `network::local_link::read_link_file`.
[[nodiscard]] core::Result<Endpoint> read_endpoint(const std::string& path);

// The mixer app's link file, in its data folder (its override variable
// `MIXLANE_NATIVE_DATA`, else its folder in the data root). "Appopslag
// ontbreekt" when that folder cannot be known.
[[nodiscard]] core::Result<Endpoint> read_link_settings();

}  // namespace mirl::local
