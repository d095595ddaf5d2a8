#pragma once
// The library exchange of a session whose greeting found different digests:
// each side sends its whole synchronised store once and merges the other's
// through the library's own sync actions, so both end in the same state.
// The dialer sends first and merges last; the answerer merges first and
// answers with the store that already holds the dialer's revisions.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/sync/store.hpp"
#include "peer/base/out_text.hpp"
#include "peer/steps/session_parts.hpp"

namespace peer {

// The library's whole store, as "sync/export" answers it; both locks held
// while it is taken, the band-state lock first.
[[nodiscard]] core::Result<core::sync::Store> export_library(const SessionContext& context);

// Merges a received store as "sync/import" does (its messages come back
// unchanged), straight from the store. When the library digest moved,
// raises `changed` and, after both locks are released, calls the cloud wake
// hook (the import stays saved when that slot's lock is poisoned, and its
// message is given).
[[nodiscard]] core::Result<void> import_library(const SessionContext& context, core::sync::Store package);

// The wire text of a package (compact, keys and ids in ascending order),
// and a received text read back: "Netwerkgegevens niet herkend" when it is
// not one store. The import action checks everything else. The revisions
// that a `known` store holds are shared, not made again. The message form
// refers to the package's revision texts instead of copying them, and keeps
// the package alive for as long as it lives; the band keeps the last one
// written, which a package of the same store is.
[[nodiscard]] OutText package_message(PeerShared& band, core::sync::Store package);
[[nodiscard]] std::string package_text(const core::sync::Store& package);
[[nodiscard]] core::Result<core::sync::Store> read_package(std::string_view text,
                                                           const core::sync::Store* known = nullptr);

// Raises `changed` and calls the cloud-wake hook with no lock held;
// "Herstart de bandapp" when the hook slot's lock is poisoned.
[[nodiscard]] core::Result<void> announce_change(PeerShared& shared);

}  // namespace peer
