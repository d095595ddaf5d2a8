#pragma once
// The one check that every set list passes before it is used or stored,
// smart lists included.

#include "core/records/setlist.hpp"
#include "core/result.hpp"

namespace core::smartlists {

inline constexpr std::size_t max_setlist_songs = 300;
inline constexpr std::size_t max_setlist_breaks = 128;
inline constexpr std::size_t max_setlist_positions = 300;
inline constexpr std::size_t max_setlist_name_chars = 80;
inline constexpr std::uint16_t max_setlist_seconds = 10800;

// Nothing when the set list is acceptable, else the message of the first
// step that fails, in this order: its smart-list definition ("Ongeldige
// slimme-lijstfilters" or the definition check's message), a smart list with
// breaks or positions ("Een slimme lijst heeft filters; maak een vaste kopie
// voor pauzes en volgordewijzigingen"), timing and positions ("Ongeldige
// setposities of tijden"), then identity and contents ("Zezododagegevens
// ongeldig"). Song ids are not looked up in the library.
[[nodiscard]] Result<void> spec_of_setlist(const records::Setlist& setlist);

}  // namespace core::smartlists
