#pragma once
// The band's agenda appointments and the cached online agenda, as plain values.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/source_fields.hpp"

namespace core::agenda {

// One appointment. Members in declaration order, the order of the library
// file's text form and of the array form.
struct Event {
  std::string id;  // derived_id(agenda_kind, uid)
  std::string uid;
  std::string title;
  std::string location;
  std::string description;
  std::string start;  // a calendar date when all_day, else an RFC 3339 date-time
  std::string end;
  bool all_day = false;
  std::string zone;  // an IANA time-zone name
  bool cancelled = false;
  bool source_present = false;  // listed by the current text of its source
  std::optional<std::string> set_id;
  records::SourceFields source_fields;  // byte order of names

  bool operator==(const Event&) const = default;
};

// The online agenda: the events of the last fetch, then those kept from
// earlier fetches.
struct Cache {
  std::vector<Event> events;
  std::string fetched_at;  // an RFC 3339 date-time

  bool operator==(const Cache&) const = default;
};

// Library items that hold an event have the key "agenda:" and the event's id.
inline constexpr std::string_view item_key_prefix = "agenda:";

[[nodiscard]] inline std::string item_key(const Event& event) { return std::string(item_key_prefix) + event.id; }

}  // namespace core::agenda
