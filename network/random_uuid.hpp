#pragma once
// Random UUIDs (version 4, variant 1) from the system's secure random source.

#include <optional>

#include "core/text/uuid.hpp"

namespace network {

// None when the random source fails.
[[nodiscard]] std::optional<core::text::Uuid> random_uuid();

}  // namespace network
