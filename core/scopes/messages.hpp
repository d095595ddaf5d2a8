#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::scopes::messages {

inline constexpr std::string_view scope_data_invalid = "Profiel-/projectgegevens ongeldig";
inline constexpr std::string_view scope_identity_differs = "Profiel-/projectidentiteit wijkt af";
inline constexpr std::string_view variant_data_invalid = "Variantgegevens ongeldig";
inline constexpr std::string_view variant_identity_differs = "Variantidentiteit wijkt af";
inline constexpr std::string_view scope_name_invalid = "Profiel-/projectnaam ongeldig";
inline constexpr std::string_view song_variant_invalid = "Songvariant ongeldig";
inline constexpr std::string_view field_not_in_variant = "Veld mag niet in een songvariant";
inline constexpr std::string_view variant_field_type_invalid = "Variantveld heeft een ongeldig type";
inline constexpr std::string_view unknown_scope_data = "Onbekende scopegegevens";
inline constexpr std::string_view view_profile_invalid = "Weergaveprofiel ongeldig";
inline constexpr std::string_view local_profile_library_invalid = "Lokale profielbibliotheek ongeldig";
inline constexpr std::string_view unknown_personal_data = "Onbekende persoonlijke gegevens";

}  // namespace core::scopes::messages
