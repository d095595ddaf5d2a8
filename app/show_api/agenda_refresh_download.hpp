#pragma once
// The download of the band's agenda feed for `agenda/refresh`: one GET
// through the local gateway (8 s to connect, 18 s in all, no redirects),
// with the feed's own Accept and User-Agent. The text is at most 2 MiB: a
// reply that announces more is refused on its head, before any of its body
// is read, and a longer body stops one byte past the limit.
//
// The answer is the feed text, valid UTF-8, or one user message that says
// the stored appointments stay: the client could not start, no reply, a
// status outside 2xx, too large, broken off while the body came, not UTF-8.
// Blocks its thread; the caller holds no lock.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace app {

inline constexpr std::size_t feed_limit_bytes = 2'097'152;

[[nodiscard]] core::Result<std::string> download_feed(std::string_view url);

}  // namespace app
