#pragma once
// The daily traffic meter of the tunnels this device carries over its own
// uplink: per UTC day the number of tunnels and their bytes, whether the
// latest clock hour carried more than 500 MiB, and the latest 100 tunnels.
//
// gateway-meter.json, at most 65,536 bytes: {"day", "requests", "up",
// "down", "abnormal", "log"} in that order when written; every member
// optional when read, unknown ones ignored; a duplicate or a wrong type
// (negative or fractional number, a log that is no array) makes the whole
// file invalid. The array form in the same order is read too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "network/gateway/state.hpp"

namespace network::gateway {

inline constexpr std::size_t meter_file_limit = 65536;
inline constexpr std::uint64_t abnormal_hour_bytes = 524'288'000;
inline constexpr std::size_t meter_log_entries = 100;

[[nodiscard]] std::optional<Meter> parse_meter(std::string_view text);
// The stored meter, or an empty one (no message for this file).
[[nodiscard]] Meter read_meter(const std::string& data_dir);
[[nodiscard]] std::string meter_text(const Meter& meter);

// Counts one tunnel on the state's UTC clock and writes the file under the
// meter lock; a failed write is left for the next record to repeat.
void record_transfer(GatewayState& state, std::string_view device, std::uint64_t up, std::uint64_t down);

}  // namespace network::gateway
