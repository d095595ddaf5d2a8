#pragma once
// The members of the output status document that come from the output's
// own records: the routes, the found RTP-MIDI sessions and the latest jobs,
// as JSON values (members in key order like every value the program
// builds), and the two lookups that name the holder of the cue.
//
// Thread rule: the caller holds the output lock while it reads the routes,
// the journal and the session table.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "output/journal/journal.hpp"
#include "output/routes/route.hpp"
#include "output/rtpmidi/session_browser.hpp"

namespace output {

// "routes": one object per route in list order; "android" only with a target.
[[nodiscard]] core::json::Value route_json(const RouteList& routes);

// Copies of the table's sessions in key order.
[[nodiscard]] std::vector<rtpmidi::DiscoveredSession> sessions_json(const rtpmidi::SessionBrowser& browser);
// "discovered": {"host", "port", "service"} per session.
[[nodiscard]] core::json::Value session_json(std::span<const rtpmidi::DiscoveredSession> sessions);

// "jobs": at most `limit` jobs, newest first.
[[nodiscard]] core::json::Value status_jobs_json(std::span<const journal::Job> jobs, std::size_t limit);

// The first element whose "id" equals `id` (JSON equality; an element that
// is no object, or has no "id", counts as null there), or nullptr.
[[nodiscard]] const core::json::Value* json_id(std::span<const core::json::Value> list, const core::json::Value& id);
// The "name" of an object when it is a text.
[[nodiscard]] std::optional<std::string> json_name(const core::json::Value& value);

}  // namespace output
