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

// Streamed turns.
inline constexpr std::string_view not_reachable_short = "Mirl niet bereikbaar";
inline constexpr std::string_view invalid_web_link = "Ongeldige Mirl-webkoppeling";
inline constexpr std::string_view unknown_conversation = "Onbekend gesprek";
inline constexpr std::string_view connection_interrupted = "Verbinding met Mirl onderbroken";

// The web store and its changes.
inline constexpr std::string_view store_unreadable = "Mirl-webopslag niet leesbaar";
inline constexpr std::string_view store_too_large = "Mirl-webopslag te groot";
inline constexpr std::string_view store_damaged = "Mirl-webopslag beschadigd; origineel bewaard";
inline constexpr std::string_view store_invalid = "Mirl-webopslag ongeldig; origineel bewaard";
inline constexpr std::string_view store_unavailable = "Mirl-webopslag niet beschikbaar";
inline constexpr std::string_view store_not_saved = "Mirl-webopslag niet bewaard";
inline constexpr std::string_view busy = "Mirl tijdelijk bezet";
inline constexpr std::string_view upkeep_waits = "Mirl-onderhoud wacht op internet";

// The browser requests' work.
inline constexpr std::string_view role_mismatch = "Mirl-rol klopt niet; gestopt.";
inline constexpr std::string_view turn_interrupted =
    "Antwoord van Mirl onderbroken. Druk op OPNIEUW; er wordt niets dubbel verstuurd.";
inline constexpr std::string_view open_first = "Open eerst een Mirl-gesprek.";
inline constexpr std::string_view server_lacks_web_before =
    "De Mirl-server ondersteunt deze webkoppeling nog niet. Laat ";
inline constexpr std::string_view server_lacks_web_after = " de server bijwerken.";
inline constexpr std::string_view invalid_conversation = "Ongeldig Mirl-gesprek";

// Admission and workers.
inline constexpr std::string_view still_busy = "Mirl is nog bezig met je vorige vraag.";
inline constexpr std::string_view device_busy = "Mirl is even druk via dit bandtoestel. Probeer het zo opnieuw.";
inline constexpr std::string_view asked_a_lot =
    "Je hebt Mirl nu veel gevraagd. Probeer het later opnieuw of vraag het aan Beheer.";
inline constexpr std::string_view task_start_failed = "Mirl-taak kon niet starten";

// The check of browser requests.
inline constexpr std::string_view too_much_at_once = "Te veel gegevens in één keer.";
inline constexpr std::string_view route_not_allowed = "Deze Mirl-webfunctie is niet toegestaan.";
inline constexpr std::string_view expects_no_data = "Deze Mirl-aanvraag verwacht geen gegevens.";
inline constexpr std::string_view no_extra_data = "Geen extra gegevens toegestaan";
inline constexpr std::string_view invalid_proposal = "Ongeldig agendavoorstel";
inline constexpr std::string_view invalid_ticket = "Ongeldig agendaticket";
inline constexpr std::string_view message_empty_or_long = "Je bericht is leeg of te lang.";
inline constexpr std::string_view invalid_context = "Ongeldige Mirl-context.";
inline constexpr std::string_view invalid_tool_results = "Ongeldige Mirl-actieresultaten.";
inline constexpr std::string_view invalid_turn = "Ongeldige Mirl-beurt.";

// The browser requests' list.
inline constexpr std::string_view browser_request_refused = "Deze Mirl-webaanvraag is niet toegestaan";

}  // namespace mirl::web::messages
