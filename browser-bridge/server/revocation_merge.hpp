#pragma once
// Taking in the revocations another bridge of the band knows. A list is
// taken whole or not at all: every new entry must be a withdrawal that a
// bridge of this band and service signed, with a certificate the band root
// vouched for when it withdrew (its chain is checked at the entry's `at`,
// so a withdrawal outlives its signer's certificate). Entries already
// stored are skipped untested, and so are entries too old to name a grant
// that could still be live.
//
// The checks run on a copy without a lock; the commit takes the state lock
// again, adds to the live list as it is then, saves, and only then makes
// the copy live. The app then hears of every revocation of the new list.

#include <string>
#include <vector>

#include "browser-bridge/server/bridge_shared.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

inline constexpr std::size_t max_revocations = 512;

// The bytes a revocation's signature covers: tag, issuer, id, decimal `at`.
[[nodiscard]] std::string revocation_message(const Revocation& revocation);

[[nodiscard]] core::Result<void> merge_revocations(BridgeShared& bridge, std::vector<Revocation> list);

}  // namespace browser_bridge::server
