#pragma once
// The prefix of a band code in its text form: the peer service writes it,
// and the online link carries band codes between devices in that form.

#include <string_view>

namespace network {

inline constexpr std::string_view band_code_prefix = "divadi-peer-1:";

}  // namespace network
