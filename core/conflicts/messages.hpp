#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::conflicts::messages {

inline constexpr std::string_view choose_version = "Kies een versie en lees zo nodig de versies opnieuw";
inline constexpr std::string_view item_changed_read_versions =
    "Dit item is intussen gewijzigd. Lees de versies opnieuw.";
inline constexpr std::string_view version_not_in_conflict = "Deze versie hoort niet bij het huidige conflict";
inline constexpr std::string_view choose_conflicting_item = "Kies een conflicterend item";
inline constexpr std::string_view no_conflict_any_more = "Dit item heeft geen conflict meer. Werk de lijst bij.";

}  // namespace core::conflicts::messages
