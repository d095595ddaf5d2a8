/*
 * Holds fixed texts as compile-time string views; nothing is copied until a caller builds a string
 * from one. Some names are aliases for constants of core::following, core::library and output,
 * which keeps one wording across the services. The others are literals, grouped as band link and
 * settings, address entry, settings file and journal. The last constant is a tail to join to
 * another text, not a message by itself.
 */
#pragma once
// The peer service's Dutch messages; they reach the user unchanged.

#include <string_view>

#include "core/following/messages.hpp"
#include "output/messages.hpp"

namespace peer::messages {

inline constexpr std::string_view band_key_invalid = "Bandcode is ongeldig";
// Bound to the constant of the following code, so a new wording there shows here too.
inline constexpr std::string_view leadership_invalid = core::following::messages::leader_choice_invalid;
inline constexpr std::string_view leadership_without_key = "Leiderkeuze mist een bandkoppeling";
inline constexpr std::string_view ownership_without_key = "MIDI-eigenaarschap mist een bandcode";
inline constexpr std::string_view check_name_seeds_follow = "Controleer apparaatnaam, adressen en volgmodus";
inline constexpr std::string_view link_first = "Koppel eerst met een bandcode";
inline constexpr std::string_view restart = output::messages::band_restart;
inline constexpr std::string_view link_changed = "Netwerkkoppeling is gewijzigd";
inline constexpr std::string_view output_not_ready = "MIDI-uitvoer is nog niet gereed";
inline constexpr std::string_view unbind_first = "Ontkoppel eerst bewust de bewaarde bandkoppeling";
inline constexpr std::string_view restore_binding_first = "Herstel eerst de bewaarde bandkoppeling of ontkoppel bewust";
inline constexpr std::string_view settings_not_a_file = "Netwerkinstellingen zijn geen bestand";
inline constexpr std::string_view folder_missing = core::library::messages::storage_folder_missing;
inline constexpr std::string_view folder_unreachable = output::messages::folder_unreachable;
inline constexpr std::string_view settings_invalid = "Instellingen ongeldig";
inline constexpr std::string_view settings_not_saved = "Netwerkinstellingen konden niet worden opgeslagen";
inline constexpr std::string_view old_not_kept = "Oude netwerkgegevens konden niet worden bewaard";
inline constexpr std::string_view old_not_safe = "Oude netwerkgegevens kunnen niet worden veiliggesteld";

// The first of these two texts asks for the right form, an IPv4 address with an optional port; the
// second is about the values, and by its wording port 1023 is out and 1024 is in.
inline constexpr std::string_view seed_unreadable = "Gebruik een lokaal IPv4-adres, eventueel met :poort";
inline constexpr std::string_view seed_not_local = "Gebruik een lokaal adres en een poortnummer vanaf 1024.";

inline constexpr std::string_view settings_file_invalid = "Netwerkinstellingen ongeldig of te groot";
inline constexpr std::string_view settings_file_unreadable = "Netwerkinstellingen niet leesbaar";
inline constexpr std::string_view settings_file_damaged = "Netwerkinstellingen beschadigd";

// The journal texts have no closing full stop, so set_aside_suffix, which opens with a semicolon,
// can follow directly: journal_damaged then reads "Profieljournal beschadigd; bibliotheek blijft
// beschikbaar." and so on.
inline constexpr std::string_view journal_unreadable = "Profieljournal niet leesbaar";
inline constexpr std::string_view journal_invalid_or_large = "Profieljournal ongeldig of te groot";
inline constexpr std::string_view journal_damaged = "Profieljournal beschadigd";
inline constexpr std::string_view journal_protocol_unknown = "Profieljournalprotocol onbekend";
inline constexpr std::string_view journal_invalid = "Profieljournal ongeldig";
inline constexpr std::string_view journal_too_large = "Profieljournal te groot";

// Joined to the reason when a stored file of the band's shared state could
// not be used at the start and was moved aside.
inline constexpr std::string_view set_aside_suffix =
    "; bibliotheek blijft beschikbaar. Het onbruikbare bestand is apart bewaard.";

}  // namespace peer::messages
