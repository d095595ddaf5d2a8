#pragma once
// The quick way to read a package that is mostly what the reader holds:
// the canonical text that this program writes, read against a known store.
// A revision whose bytes are those of the revision that the known store
// files under the same item and id (its own text, or its value form as a
// package's canonical text has it) is that revision; only the others are
// parsed. Anything but the canonical framing (white space, escapes or
// bytes outside printable ASCII in keys and ids, keys out of order) gives
// none, and the caller reads the text the full way, whose errors are the
// only ones a package has.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/sync/store.hpp"

namespace core::sync {

[[nodiscard]] std::optional<Store> read_canonical_store(std::string_view text, const Store& known);

// How a store that this program wrote is read: each revision checked to be
// its own text, with its id worked out from that text (`check`), or taken as
// it stands under its id (`trust`), which spares writing every revision again
// and hashing it. Trust is for a text that nothing but this program wrote and
// kept to itself, never for a file or a package that others can write.
enum class Written { check, trust };

// The same without a known store, for a store that this program wrote:
// every revision is read the quick way. `depth` is how many arrays and
// objects hold the store in the text it came from, which leaves its
// revisions less room than a package's.
[[nodiscard]] std::optional<Store> read_written_store(std::string_view text, std::size_t depth, Written written);

}  // namespace core::sync
