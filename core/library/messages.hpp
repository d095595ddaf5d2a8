/*
 * Holds the texts as compile-time views of string literals, which live as long as the program;
 * being `inline`, each is one object across all the sources that include it.
 */
#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::library::messages {

inline constexpr std::string_view preset_data_invalid = "Presetgegevens ongeldig";
inline constexpr std::string_view link_agenda_feed_first = "Koppel eerst de DIVADI-agendafeed";
inline constexpr std::string_view song_identity_differs = "Nummeridentiteit wijkt af";
inline constexpr std::string_view preset_identity_differs = "Presetidentiteit wijkt af";
inline constexpr std::string_view device_identity_differs = "Apparaatidentiteit wijkt af";
inline constexpr std::string_view unknown_library_item = "Onbekend bibliotheekitem";
// `validate_local_profile` answers this for two separate causes, a refused provenance text and a
// profile with neither settings nor controls, so the message alone does not tell them apart.
inline constexpr std::string_view local_source_profile_invalid = "Lokaal bronprofiel ongeldig";
inline constexpr std::string_view source_import_no_selection_midi = "Bronimport activeert geen selectie-MIDI";
inline constexpr std::string_view sync_package_invalid = "Synchronisatiepakket ongeldig";
inline constexpr std::string_view sync_text_missing = "Synchronisatietekst ontbreekt";
inline constexpr std::string_view sync_package_too_large = "Synchronisatiepakket is te groot";
inline constexpr std::string_view library_too_large = "Bibliotheek is te groot";
inline constexpr std::string_view storage_folder_missing = "Opslagmap ontbreekt";
inline constexpr std::string_view import_songs_shape = "Gebruik nummers met title, artist en lyrics";
// The song import looks for this case before a conflict, so a title that has both gets this
// message.
inline constexpr std::string_view title_matches_several = "Titel past bij meerdere nummers; bewerk die apart";
inline constexpr std::string_view import_song_conflict = "Een importnummer heeft een conflict; los dat eerst op";
inline constexpr std::string_view duplicate_import_title = "Dubbele titel in import; kies aparte namen";
// The bound is written out in the text, so it must follow `max_import_songs`: 0 and 2001 entries
// both end here.
inline constexpr std::string_view import_song_count = "Importeer 1 tot en met 2000 nummers tegelijk.";

}  // namespace core::library::messages
