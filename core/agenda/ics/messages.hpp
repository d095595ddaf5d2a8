/*
 * Fixed texts are views of string literals, so they stay valid for the whole run and can be passed
 * on without a copy; only the message that names a property is built when needed.
 */
#pragma once
// The Dutch messages of the iCalendar import, shown to the user unchanged.

#include <string>
#include <string_view>

#include "core/agenda/messages.hpp"

namespace core::agenda::ics::messages {

inline constexpr std::string_view text_too_large = "Het agendabestand is groter dan 2 MiB.";
// Also given for a text without a line feed, since its first and last lines cannot be told apart.
inline constexpr std::string_view incomplete_text = "Kies een compleet ICS-agendabestand";
inline constexpr std::string_view no_calendar = "Agenda ontbreekt";
inline constexpr std::string_view syntax_error = "ICS-agenda ongeldig";
// Given for anything after the first calendar, even text that does not parse.
inline constexpr std::string_view one_calendar = "Gebruik één agenda per import";
inline constexpr std::string_view too_many_events = agenda::messages::too_many_events;
inline constexpr std::string_view unknown_calendar_zone = "Onbekende agenda-tijdzone";
inline constexpr std::string_view recurrence =
    "Deze agenda bevat herhaling of duurregels die nog niet worden ondersteund; bestaande agenda behouden";
inline constexpr std::string_view no_uid = "Afspraak zonder UID";
// One repeated UID refuses the whole import, not just the later event.
inline constexpr std::string_view duplicate_uid = "Dubbele afspraak-ID in agenda";
inline constexpr std::string_view no_start = "Begintijd ontbreekt";
inline constexpr std::string_view no_time_value = "Datum/tijd ontbreekt";
inline constexpr std::string_view bad_parameter = "Dubbele/ongeldige agendaparameter";
inline constexpr std::string_view unknown_value_type = "Onbekend agenda-datumformaat";
inline constexpr std::string_view date_with_zone = "Heledagdatum met tijdzone wordt niet ondersteund";
inline constexpr std::string_view bad_date = "Ongeldige agendadatum";
// Covers a malformed time as well as an instant outside the years 0000 to 9999 once converted to
// UTC.
inline constexpr std::string_view bad_time = "Ongeldige agendatijd";
inline constexpr std::string_view utc_with_zone = "UTC-tijd mag geen tweede tijdzone hebben";
inline constexpr std::string_view unknown_zone = "Onbekende agendatijdzone";
inline constexpr std::string_view no_single_instant =
    "Agendatijd is dubbelzinnig of bestaat niet door zomer-/wintertijd";
// For instance DTSTART as a date with DTEND as a date-time.
inline constexpr std::string_view mixed_forms = "Begin- en einddatum gebruiken verschillende formaten";
// Arises when an all-day event without DTEND starts on 9999-12-31.
inline constexpr std::string_view date_out_of_range = "Datum buiten bereik";
inline constexpr std::string_view bad_escape = "Ongeldige tekstcodering in agenda";

inline std::string duplicate_property(std::string_view name) { return "Dubbel agendaveld " + std::string(name); }

}  // namespace core::agenda::ics::messages
