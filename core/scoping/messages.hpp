/*
 * Holds the texts that the view actions hand to `fail`. Some situations share one text on purpose
 * of the check that uses it, while others that look alike have separate texts because they arise
 * at different steps.
 */
#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::scoping::messages {

// Also given when the song is deleted, can't be read or carries another id than its key.
inline constexpr std::string_view song_missing_or_conflict = "Nummer ontbreekt of heeft een conflict";
inline constexpr std::string_view name_missing = "Naam ontbreekt";
// Refuses a deletion; an item that is already deleted counts as missing.
inline constexpr std::string_view scope_missing_or_conflict = "Profiel/project ontbreekt of heeft een conflict";
inline constexpr std::string_view scope_choice_invalid = "Profiel-/projectkeuze ongeldig";
inline constexpr std::string_view scope_identity_invalid = "Profiel-/projectidentiteit ongeldig";
inline constexpr std::string_view choose_project_view_first = "Kies eerst een projectweergave";
inline constexpr std::string_view choose_personal_profile_first = "Kies eerst een persoonlijk profiel";
inline constexpr std::string_view variant_choice_invalid = "Variantkeuze ongeldig";
// Given when opening or saving the variant that is itself in conflict; `variant_has_versions`
// comes from the general lookup, such as while building a song's view.
inline constexpr std::string_view resolve_variant_versions_first =
    "Los eerst de verschillende versies van deze variant op.";
inline constexpr std::string_view variant_fields_missing = "Variantvelden ontbreken";
// Concerns an absent list, not an empty one: a variant that doesn't exist yet has no heads to
// send.
inline constexpr std::string_view variant_versions_missing = "Variantversies ontbreken";
// Covers a selected item that is missing, deleted or in conflict.
inline constexpr std::string_view chosen_scope_unusable =
    "Gekozen profiel/project ontbreekt of heeft verschillende versies. Kies opnieuw of los de versies op.";
inline constexpr std::string_view variant_has_versions =
    "Deze songvariant heeft verschillende versies. Los die eerst op bij Verschillende versies.";
inline constexpr std::string_view view_choice_invalid = "Weergavekeuze ongeldig";
inline constexpr std::string_view personal_package_invalid = "Persoonlijk pakket ongeldig";
// For a package that can be read but names another format.
inline constexpr std::string_view use_personal_package = "Gebruik een persoonlijk profielpakket";
inline constexpr std::string_view unknown_view_action = "Onbekende weergaveactie";
inline constexpr std::string_view choose_personal_or_project_view = "Kies een persoonlijke of projectweergave";
inline constexpr std::string_view active_view_changed =
    "De actieve weergave is intussen veranderd. Open de variant opnieuw.";

}  // namespace core::scoping::messages
