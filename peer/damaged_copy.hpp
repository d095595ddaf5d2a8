#pragma once
// Moving an unusable stored file aside under a name that marks it damaged,
// so that nothing ever writes over it and the user can still recover it.

#include <optional>
#include <string>
#include <string_view>

#include "core/text/platform_inputs.hpp"

namespace peer {

// Renames `path` to "<its folder>/<stem>.beschadigd-<random UUID><extension>"
// and makes the copy 0600 (it may hold the band key). The copy's path, or
// none when the rename failed.
[[nodiscard]] std::optional<std::string> move_aside(const std::string& path, std::string_view stem,
                                                    std::string_view extension, core::text::PlatformInputs& random);

}  // namespace peer
