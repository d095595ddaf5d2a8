/*
 * Fixed Dutch texts as compile-time views, complete in themselves except for the last two, which
 * enclose a number.
 */
#pragma once
// The texts of the sample download's answers.

#include <string_view>

namespace app::services::messages {

inline constexpr std::string_view sample_not_linked =
    "Koppel dit toestel eerst aan de online DIVADI-bibliotheek om samples op te halen";
inline constexpr std::string_view sample_not_in_catalogue = "Onbekend samplebestand";
inline constexpr std::string_view sample_no_connection =
    "Geen verbinding met de samplebibliotheek. Opgeslagen samples blijven offline werken.";
inline constexpr std::string_view sample_size_differs = "Samplegrootte wijkt af; bestand niet opgeslagen";
// The adjacent literals join into one text, so the space ending the first keeps "blijven" and
// "beschikbaar" apart.
inline constexpr std::string_view sample_link_expired =
    "De online koppeling is verlopen of ingetrokken. Koppel dit toestel opnieuw; opgeslagen samples blijven "
    "beschikbaar.";
inline constexpr std::string_view sample_not_ready =
    "Dit sample staat nog niet klaar op de website; bewaarde samples blijven beschikbaar.";
// Around the status as a decimal number.
inline constexpr std::string_view sample_status_failed_start = "Sample ophalen mislukt (HTTP ";
// With status 500 between the halves, the text begins "Sample ophalen mislukt (HTTP 500); bewaarde
// samples", so the closing bracket belongs here.
inline constexpr std::string_view sample_status_failed_end = "); bewaarde samples blijven beschikbaar.";

}  // namespace app::services::messages
