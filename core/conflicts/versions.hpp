#pragma once
// Listing the current versions of one item in conflict (`sync/versions`),
// so that the user can choose one of them.

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/result.hpp"

namespace core::conflicts {

// The payload names the item key in `id`. The reply holds the item's
// `heads`, its `id` and one version per head (`actor`, `local`, `revision`,
// `value`); `local` marks the versions that this device made.
[[nodiscard]] Result<json::Value> list_versions(const library::Data& document, const json::Value& payload);

}  // namespace core::conflicts
