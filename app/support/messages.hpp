/*
 * Holds the fixed Dutch texts that the support code returns as error messages or puts in a report.
 * They are views on string literals, so they stay valid for the whole run and can be handed on
 * without a copy.
 */
#pragma once
// The support command's texts.

#include <string_view>

namespace app::support::messages {

inline constexpr std::string_view not_ready = "Zezododa is nog niet gereed";
inline constexpr std::string_view choose_name = "Kies eerst je naam";
inline constexpr std::string_view invalid_request = "Ongeldige hulpvraag";
inline constexpr std::string_view unknown_field = "Onbekend diagnoseveld";
inline constexpr std::string_view unknown_action = "Onbekende diagnoseactie";
inline constexpr std::string_view device_missing = "Toestel ontbreekt";
inline constexpr std::string_view request_missing = "Verzoek ontbreekt";
inline constexpr std::string_view choose_send = "Kies Sturen of Niet nu";
inline constexpr std::string_view report_aborted = "Diagnose afgebroken";
inline constexpr std::string_view other_user = "Diagnose hoort bij een andere gebruiker";
inline constexpr std::string_view sign_in_first = "Meld dit toestel eerst aan; diagnose is nog niet verstuurd";
inline constexpr std::string_view upload_client_failed = "Diagnoseclient kon niet starten";
// Used when the POST got no answer. The service may or may not have stored the document, so the
// text claims neither.
inline constexpr std::string_view upload_unconfirmed =
    "Diagnose niet bevestigd; controleer de verbinding. Niets herhaald.";
// For a 2xx status whose body could not be read; a body that was read but does not parse gets
// `upload_outcome_unrecognised`.
inline constexpr std::string_view upload_outcome_unconfirmed = "Diagnose-uitkomst niet bevestigd";
inline constexpr std::string_view upload_answer_too_large = "Diagnose-antwoord te groot";
inline constexpr std::string_view upload_outcome_unrecognised = "Diagnose-uitkomst niet herkend";
// The only log line of a sibling app that did not answer; its own error is
// not kept.
inline constexpr std::string_view sibling_unreachable =
    "App niet actief of nog niet bereikbaar; geïnstalleerde versie onbekend.";

}  // namespace app::support::messages
