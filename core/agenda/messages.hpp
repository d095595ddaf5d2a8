#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string>
#include <string_view>

namespace core::agenda::messages {

inline constexpr std::string_view event_invalid = "Agenda-afspraak ongeldig";
inline constexpr std::string_view agenda_date_invalid = "Agendadatum ongeldig";
inline constexpr std::string_view end_date_before_start = "Einddatum moet na begindatum liggen";
inline constexpr std::string_view agenda_time_invalid = "Agendatijd ongeldig";
inline constexpr std::string_view end_time_before_start = "Eindtijd ligt voor begintijd";
inline constexpr std::string_view event_too_large = "Agenda-afspraak is te groot";
inline constexpr std::string_view event_identity_differs = "Afspraakidentiteit wijkt af";
inline constexpr std::string_view agenda_version_invalid = "Agendaversie ongeldig";
inline constexpr std::string_view too_many_events = "Te veel agenda-afspraken";
inline constexpr std::string_view duplicate_event = "Dubbele agenda-afspraak";
inline constexpr std::string_view feed_address_too_long = "Agenda-adres is te lang";
inline constexpr std::string_view feed_address_invalid = "Agenda-adres ongeldig";

inline std::string use_feed_of(std::string_view host) { return "Gebruik de HTTPS-agendafeed van " + std::string(host); }

}  // namespace core::agenda::messages
