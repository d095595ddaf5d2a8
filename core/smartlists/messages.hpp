#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::smartlists::messages {

inline constexpr std::string_view setlist_data_invalid = "Zezododagegevens ongeldig";
inline constexpr std::string_view too_many_found =
    "Meer dan 300 nummers gevonden. Verfijn de filters of gebruik Alle nummers.";
inline constexpr std::string_view smart_filters_invalid = "Ongeldige slimme-lijstfilters";
inline constexpr std::string_view smart_list_has_filters =
    "Een slimme lijst heeft filters; maak een vaste kopie voor pauzes en volgordewijzigingen";
inline constexpr std::string_view set_positions_invalid = "Ongeldige setposities of tijden";
inline constexpr std::string_view smart_filters_damaged = "Slimme-lijstfilters zijn beschadigd";
inline constexpr std::string_view filter_invalid = "Ongeldig filter in slimme lijst";
inline constexpr std::string_view date_filter_form =
    "Gebruik voor een datumfilter JJJJ-MM-DD of een bevestigde tijdstempel";
inline constexpr std::string_view filter_needs_number = "Dit filter verwacht een geldig getal";
inline constexpr std::string_view smart_settings_invalid = "Ongeldige slimme-lijstinstellingen";

}  // namespace core::smartlists::messages
