/*
 * Gives the update commands fixed Dutch texts as compile-time constants, which they hand back as
 * the error of a result.
 */
#pragma once
// The texts of the update commands.

#include <string_view>

namespace app::app_updates::messages {

inline constexpr std::string_view check_aborted = "Updatecontrole afgebroken";
inline constexpr std::string_view download_aborted = "Download afgebroken";
inline constexpr std::string_view confirm_first = "Bevestig eerst de update-download";
inline constexpr std::string_view folder_unavailable = "Downloadmap niet beschikbaar";
inline constexpr std::string_view no_newer_update = "Er is geen nieuwere update beschikbaar";
// Also the answer when the check reports an update without a release object, or when the size is
// no unsigned integer.
inline constexpr std::string_view size_missing = "De downloadgrootte ontbreekt";
// Even a number that changed from 5 to 5.0 leads here, as the comparison is strict about kinds.
inline constexpr std::string_view release_changed =
    "De update is gewijzigd sinds de bevestiging. Controleer opnieuw en bevestig de actuele download.";
inline constexpr std::string_view folder_not_created = "Downloadmap kon niet worden aangemaakt";
inline constexpr std::string_view name_taken =
    "Er staat al een bestand met deze naam maar de controle klopt niet. Hernoem of verplaats het zelf; het is niet "
    "overschreven.";
inline constexpr std::string_view folder_not_opened = "Downloadmap kon niet openen";

}  // namespace app::app_updates::messages
