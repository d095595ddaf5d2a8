#pragma once
// Where the title thread sends: the mixer app's title listener, the
// recorder app's title listener and its sample listener, all UDP on
// 127.0.0.1. Port 0 switches a destination off.

#include <cstdint>
#include <optional>
#include <string_view>

namespace output::titles {

inline constexpr std::uint16_t default_local_title_port = 17767;
inline constexpr std::uint16_t default_recorder_title_port = 17768;
inline constexpr std::uint16_t default_recorder_sample_port = 17776;

struct TitlePorts {
  std::uint16_t local_title = 0;
  std::uint16_t recorder_title = 0;
  std::uint16_t recorder_sample = 0;
};

// A port variable's value in headless test mode: decimal digits with at
// most one leading plus sign, within 16 bits; anything else (missing
// included) is 0.
[[nodiscard]] std::uint16_t headless_port(const char* text);

// The default ports, unless DIVADI_SHOW_HEADLESS is exactly "1": then the
// variables DIVADI_LOCAL_TITLE_PORT, DIVADI_RECORDER_TITLE_PORT and
// DIVADI_RECORDER_SAMPLE_PORT, so that tests never reach a real sibling app.
[[nodiscard]] TitlePorts title_ports_from_environment();

}  // namespace output::titles
