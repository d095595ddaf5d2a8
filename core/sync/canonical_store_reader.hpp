#pragma once
// The quick way to read a package that is mostly what the reader holds:
// the canonical text that this program writes, read against a known store.
// A revision whose bytes are those of the revision that the known store
// files under the same item and id is that revision; only the others are
// parsed. Anything but the canonical framing (white space, escapes or
// bytes outside printable ASCII in keys and ids, keys out of order) gives
// none, and the caller reads the text the full way, whose errors are the
// only ones a package has.

#include <optional>
#include <string_view>

#include "core/sync/store.hpp"

namespace core::sync {

[[nodiscard]] std::optional<Store> read_canonical_store(std::string_view text, const Store& known);

}  // namespace core::sync
