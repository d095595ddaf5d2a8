#pragma once
// The rules of the diagnostics store without locks or I/O: its aging, what
// a session offers a peer, and the merge of what a peer sent. Callers hold
// the band-state lock and pass the monotonic time.

#include <optional>
#include <string_view>
#include <vector>

#include "peer/base/diagnostics_store.hpp"

namespace peer::support {

// In this order: the rate window loses points 3,600 s old, a pending request
// 300 s old expires, a request 3,900 s old goes, a reply 300 s old goes.
void expire_diagnosis_requests(DiagnosisStore& store, Clock::time_point now);

// A copy of the first request made here, pending and younger than 300 s,
// whose target is `peer`.
[[nodiscard]] std::optional<Request> next_request_for_peer(const DiagnosisStore& store, std::string_view peer,
                                                           Clock::time_point now);
// A copy of the first reply for `peer` younger than 300 s.
[[nodiscard]] std::optional<Reply> next_reply_for_peer(const DiagnosisStore& store, std::string_view peer,
                                                       Clock::time_point now);

// Removes the stored replies that went out to `peer` in a session whose
// exchange succeeded.
void remove_delivered(DiagnosisStore& store, const std::vector<Reply>& sent, std::string_view peer);

// Whether a request of either direction is pending and younger than 300 s:
// one request at a time per device.
[[nodiscard]] bool has_open_request(const DiagnosisStore& store, Clock::time_point now);

// At most 80 bytes of UTF-8, not blank, no control character.
[[nodiscard]] bool is_requester_member(std::string_view member);

// Ages the store, then takes the requests and replies of `frame` that
// qualify, dropping the others without a word. `own` is this device's id,
// `session_peer` the id the peer greeted with.
void merge_diagnosis_message(DiagnosisStore& store, const Frame& frame, std::string_view own,
                             std::string_view session_peer, Clock::time_point now);

}  // namespace peer::support
