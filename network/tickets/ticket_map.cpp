/*
 * Keeps single-use proposals in a map that the caller owns: create_ticket tidies the map and adds
 * an entry, take_ticket moves it out again.
 */
#include "network/tickets/ticket_map.hpp"

#include <cstdlib>

#include "network/random_uuid.hpp"
#include "network/tickets/messages.hpp"

namespace network::tickets {
namespace {

// The cast drops fractions: 44.9 seconds counts as 44 and passes, 45.0 does not.
bool too_old(const TicketEntry& entry, Clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::seconds>(now - entry.created) > max_age_seconds;
}

}  // namespace

std::string create_ticket(TicketMap& map, std::string owner, core::json::Value snapshot, core::json::Value action,
                          Clock::time_point now) {
  // Expired entries go first, so they do not count towards the limit that clears the whole map.
  std::erase_if(map, [now](const auto& item) { return too_old(item.second, now); });
  if (map.size() >= max_entries) map.clear();
  const auto uuid = random_uuid();
  // A proposal handed out under a guessable ticket could be run by anyone.
  if (!uuid) std::abort();
  std::string ticket = core::text::uuid_to_text(*uuid);
  map.insert_or_assign(ticket, TicketEntry{std::move(owner), now, std::move(snapshot), std::move(action)});
  return ticket;
}

core::Result<Taken> take_ticket(TicketMap& map, std::string_view ticket, std::string_view owner,
                                Clock::time_point now) {
  const auto found = map.find(ticket);
  if (found == map.end()) return core::fail(messages::expired_or_used);
  // Moved out before erase destroys it, and erased before the checks, so a refused attempt also
  // uses up the ticket.
  TicketEntry entry = std::move(found->second);
  map.erase(found);
  if (entry.owner != owner || too_old(entry, now)) return core::fail(messages::owner_or_age);
  return Taken{std::move(entry.snapshot), std::move(entry.action)};
}

}  // namespace network::tickets
