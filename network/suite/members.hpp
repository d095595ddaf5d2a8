#pragma once
// The band's fixed member names and the online link's fixed texts that the
// suite profile is checked against.

#include <array>
#include <string_view>

#include "core/maker_origin.hpp"

namespace network::suite {

// One list for the grants, the assistant admission and the profiles;
// compared byte for byte.
inline constexpr std::array<std::string_view, 5> member_names{"Anna", "Bram", "Femke", "Joris", "Sanne"};

inline constexpr std::string_view profile_namespace = "divadi";

// The online link's version tag, and the prefix of its access codes: the tag,
// "|", the web service's base address, "|".
inline constexpr std::string_view online_version_tag = "divadi-cloud-1";
inline constexpr std::string_view access_code_prefix = "divadi-cloud-1|https://divadi.nl|";

static_assert(online_version_tag.size() == 14);
static_assert(access_code_prefix.size() == 33);
static_assert(access_code_prefix.substr(online_version_tag.size() + 1, core::maker_origin.size()) ==
              core::maker_origin);

}  // namespace network::suite
