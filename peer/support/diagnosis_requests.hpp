#pragma once
// The user's side of peer diagnostics, for the support command: asking a
// band device for its diagnostics and reading the outcome (administrators
// only), and, on the asked device, listing the requests and answering one.
// Only the store changes; the requests and answers travel in the next
// sessions. Each call takes the band-state lock itself and ages the store
// with `now` (the monotonic clock) before it looks at an entry; none holds
// two locks at once. Answers are JSON objects with members in key order.

#include <optional>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/band_state.hpp"

namespace peer::support {

// A new request to the device named by `device` (its peer id, else its exact
// name in the peer table), or the one `member` made to it within the hour
// (`reused` true, whatever its status).
[[nodiscard]] core::Result<core::json::Value> request_diagnosis(PeerShared& shared, std::string_view device,
                                                                std::string_view member, bool administrator,
                                                                Clock::time_point now);

// The status and diagnosis of a request that `member` made from this device.
[[nodiscard]] core::Result<core::json::Value> remote_status(PeerShared& shared, std::string_view member,
                                                            bool administrator, std::string_view request_id,
                                                            Clock::time_point now);

// The requests waiting here for an answer. `member` is only what the asking
// device claims; `device` is the name this device's peer table holds for
// the device that asked (null when it is not in the table), so that the
// user sees who really asks.
[[nodiscard]] core::Result<core::json::Value> list_pending_requests(PeerShared& shared, Clock::time_point now);

// Answers a waiting request: with a diagnosis ("Sturen") or without one
// ("Niet nu"). Nothing is ever sent without this call. A diagnosis that
// fails the check, or that holds the band key, is refused and changes
// nothing, so the user can still decline.
[[nodiscard]] core::Result<core::json::Value> answer_diagnosis_request(PeerShared& shared, std::string_view request_id,
                                                                       std::optional<core::json::Value> diagnosis,
                                                                       Clock::time_point now);

}  // namespace peer::support
