#pragma once
// The pairing exchange of every round: the band link kept online goes to
// the band-link handler, which joins that LAN band; with none online, the
// handler may offer this device's own band link, which is stored online
// (a 409 means another device was first). It never ends the round: a
// failure becomes the round's warning.

#include <cstdint>
#include <string>

#include "cloud/shared_state.hpp"
#include "core/result.hpp"

namespace cloud {

// The handler runs with `state` held (after a checkpoint), so it must not
// take that lock itself; no lock is held during a request.
[[nodiscard]] core::Result<void> exchange_pairing(SharedState& shared, const Config& settings,
                                                  std::uint64_t generation);

// "Lokale koppeling volgt later: " and the message.
[[nodiscard]] std::string pairing_warning(std::string_view message);

}  // namespace cloud
