#pragma once
// Proposal tickets: what the assistant prepared and may run once, later.
// A ticket is a random UUID text (36 characters, lower case, version 4);
// it is good for one take, by the owner that made it, while its age in
// whole seconds is at most 44. The map lives in memory only and takes no
// lock: its owner holds one around every call. Times are passed in so that
// the age rule can be tested on a made-up clock.

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::tickets {

using Clock = std::chrono::steady_clock;

inline constexpr std::chrono::seconds max_age_seconds{44};
// Clean-up keeps fewer than this many entries before adding the new one.
inline constexpr std::size_t max_entries = 32;

struct TicketEntry {
  std::string owner;  // the actor that prepared it
  Clock::time_point created;
  core::json::Value snapshot;
  core::json::Value action;
};

// Ordered by the bytes of the ticket text.
using TicketMap = std::map<std::string, TicketEntry, std::less<>>;

struct Taken {
  core::json::Value snapshot;
  core::json::Value action;
};

// Drops the entries older than 44 whole seconds, then every entry when 32
// or more remain, and stores the new entry under a fresh ticket, which it
// returns. Stops the program when the system's random source fails.
[[nodiscard]] std::string create_ticket(TicketMap& map, std::string owner, core::json::Value snapshot,
                                        core::json::Value action, Clock::time_point now = Clock::now());

// Removes the ticket whatever follows, then returns its snapshot and action
// when `owner` made it at most 44 whole seconds ago. "Voorstel verlopen of
// al gebruikt; vraag een nieuw voorstel" for a ticket that is not there;
// "Gebruiker of verbinding gewijzigd; niets uitgevoerd" for another owner
// or an older ticket.
[[nodiscard]] core::Result<Taken> take_ticket(TicketMap& map, std::string_view ticket, std::string_view owner,
                                              Clock::time_point now = Clock::now());

}  // namespace network::tickets
