#pragma once
// IPv4 addresses as the program's files and messages write them: dotted
// decimal text such as 192.168.1.20.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::text {

using Ipv4 = std::array<std::uint8_t, 4>;

// Four decimal numbers from 0 to 255 separated by dots, each of one to three
// digits and without a leading zero when it has more than one; nothing else,
// so at most 15 bytes.
[[nodiscard]] std::optional<Ipv4> parse_ipv4_text(std::string_view text);

[[nodiscard]] std::string ipv4_text(const Ipv4& address);

}  // namespace core::text
