#pragma once
// Smart-list evaluation: the songs that a definition selects, in its order.

#include <cstdint>
#include <string>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/result.hpp"
#include "core/smartlists/spec.hpp"

namespace core::smartlists {

inline constexpr std::size_t max_selected_songs = 300;

// The ids of the songs that pass the definition's rules, sorted by its sort
// key; `now` is the time in whole seconds since 1970 UTC. More than 300
// songs answer "Meer dan 300 nummers gevonden. Verfijn de filters of gebruik
// Alle nummers.".
[[nodiscard]] Result<std::vector<std::string>> select_songs(const Spec& spec, const std::vector<records::Song>& songs,
                                                            const std::vector<records::Setlist>& setlists,
                                                            const std::vector<agenda::Event>& events,
                                                            std::uint64_t now);

}  // namespace core::smartlists
