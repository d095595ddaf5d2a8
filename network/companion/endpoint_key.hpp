#pragma once
// The fresh key of each endpoint start.

#include <optional>

#include "network/companion/entry.hpp"

namespace network::companion {

// The 16 bytes of one random UUID version 4 followed by those of a second,
// from the system's secure random source (so 244 of the 256 bits are
// random, as every app of the suite makes it). None when the source fails.
[[nodiscard]] std::optional<EndpointKey> new_endpoint_key();

}  // namespace network::companion
