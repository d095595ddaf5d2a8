#pragma once
// The prologue of each use of the channel: fixed ASCII, the same on both
// ends of a use and different between uses. Changing a byte cuts that use
// off from every device and app that still has the old text.

#include <string_view>

namespace network::wire::labels {

inline constexpr std::string_view band_session = "divadi band session: library sync and live show channels, v1.0";
inline constexpr std::string_view gateway = "divadi gateway: internet route through a band bridge 1";
inline constexpr std::string_view companion = "divadi companion link: status and wake v1";
inline constexpr std::string_view assistant_tools = "divadi assistant tools v1";
inline constexpr std::string_view onboarding = "divadi onboarding link v1";

static_assert(band_session.size() == 62);
static_assert(gateway.size() == 54);
static_assert(companion.size() == 41);
static_assert(assistant_tools.size() == 25);
static_assert(onboarding.size() == 25);

}  // namespace network::wire::labels
