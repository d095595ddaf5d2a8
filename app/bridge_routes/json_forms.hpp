#pragma once
// The JSON forms the bridge routes answer LAN browsers with, and the
// look-up of a band device's name in the peer status.

#include <optional>
#include <string>
#include <string_view>

#include "core/agenda/event.hpp"
#include "core/json/value.hpp"
#include "core/show/position_records.hpp"

namespace app::bridge_routes {

// The status's own `name` when its `id` is `device`, else the `name` of
// the first of its `peers` with that id; none when there is no such entry,
// its name is no text or the status is no object.
[[nodiscard]] std::optional<std::string> peer_name(const core::json::Value& status, std::string_view device);

// {session, sequence, position: {current, set, index}}.
[[nodiscard]] core::json::Value stamped_position_to_json(const core::show::StampedPosition& stamped);

// {events: [every member of each event], fetched_at}.
[[nodiscard]] core::json::Value agenda_cache_to_json(const core::agenda::Cache& cache);

}  // namespace app::bridge_routes
