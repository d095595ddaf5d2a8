#pragma once
// The apps of this computer read and store the journal entry of this
// computer's user, without a band session; a stored change reaches the band
// at the next sessions.

#include <optional>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer {

// The user's stored entry as a JSON object with all five members (a new,
// empty entry when none is stored; reading never stores). With a body, the
// body is first read strictly as an entry of this same user and stored;
// every successful store raises `changed`, also when nothing changed.
// Messages: "Profielidentiteit ongeldig" (before any lock), "Herstart de
// bandapp", "Profieljournalinvoer ongeldig", "Profielidentiteit in verzoek
// klopt niet", the store's messages, "Profieljournal ongeldig".
[[nodiscard]] core::Result<core::json::Value> profile_exchange(PeerShared& shared, std::string_view namespace_name,
                                                               std::string_view member,
                                                               const std::optional<core::json::Value>& body);

}  // namespace peer
