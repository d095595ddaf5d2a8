#pragma once
// The Dutch messages of the assistant's web client, shown to the user
// unchanged: each text is written here once and used by name.

#include <string_view>

namespace mirl::web::messages {

// The service client.
inline constexpr std::string_view desktop_request_refused = "Deze Mirl-aanvraag is niet toegestaan";
inline constexpr std::string_view only_talks_to = "Mirl praat alleen met ";
inline constexpr std::string_view invalid_method = "Ongeldige methode";
inline constexpr std::string_view unreachable =
    "Mirl is niet bereikbaar: geen internet of geen brug. De storingskaart werkt ook offline.";
inline constexpr std::string_view answer_interrupted = "Antwoord van Mirl onderbroken";
inline constexpr std::string_view answer_too_large = "Antwoord van Mirl is te groot";
inline constexpr std::string_view answer_unreadable = "Antwoord van Mirl is onleesbaar";
inline constexpr std::string_view device_code_expired_before = "Apparaatcode is verlopen of ingetrokken; vraag ";
inline constexpr std::string_view device_code_expired_after = " om een nieuwe";
inline constexpr std::string_view conversation_not_found = "Mirl of dit gesprek bestaat niet (meer)";
inline constexpr std::string_view service_error_before = "Mirl gaf een fout (HTTP ";

// The browser requests' list.
inline constexpr std::string_view browser_request_refused = "Deze Mirl-webaanvraag is niet toegestaan";

}  // namespace mirl::web::messages
