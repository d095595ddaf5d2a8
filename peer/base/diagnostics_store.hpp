#pragma once
// The peer diagnostics the band state keeps: requests for a diagnosis
// between band devices and the answers still to be delivered, with the
// times of recent requests for the hourly limit. In memory only: empty at
// every start. Touched only under the band-state lock.

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"

namespace peer::support {

using Clock = std::chrono::steady_clock;

// A request for one device's diagnostics, as it travels.
struct Request {
  std::string id;  // a UUID text
  std::string kind;
  std::string requester_peer;
  std::string requester_member;
  std::string target_peer;
  bool operator==(const Request&) const = default;
};

// The answer to one request; no diagnosis means declined.
struct Reply {
  std::string id;
  std::string requester_peer;
  std::string responder_peer;
  std::optional<core::json::Value> diagnosis;
  bool operator==(const Reply&) const = default;
};

// One diagnostics message; each session carries one each way.
struct Frame {
  std::uint8_t protocol = 1;
  std::vector<Request> requests;
  std::vector<Reply> replies;
  bool operator==(const Frame&) const = default;
};

enum class RequestStatus { pending, answered, declined, expired };

[[nodiscard]] std::string_view status_text(RequestStatus status);

struct StoredRequest {
  Request request;
  Clock::time_point created_at{};
  std::optional<Clock::time_point> answered_at;  // outgoing only
  std::optional<core::json::Value> diagnosis;    // outgoing only
  RequestStatus status = RequestStatus::pending;
  bool incoming = false;  // received from a peer, for the user here to answer
};

struct StoredReply {
  Reply reply;
  Clock::time_point stored_at{};
};

struct DiagnosisStore {
  std::deque<Clock::time_point> rate_window;  // oldest first
  std::map<std::string, StoredRequest> requests;
  std::map<std::string, StoredReply> replies;
};

inline constexpr std::string_view app_status_kind = "app_status";
inline constexpr std::chrono::seconds open_for{300};        // pending, offered, answered, matched
inline constexpr std::chrono::seconds kept_for{3'900};      // any stored request
inline constexpr std::chrono::seconds reuse_within{3'600};  // the same member asking the same device
inline constexpr std::chrono::seconds rate_span{3'600};
inline constexpr std::size_t rate_limit = 10;
inline constexpr std::size_t frame_limit = 17'408;
inline constexpr std::size_t member_limit = 80;

// Whole seconds since `then`; a time point ahead of `now` is zero seconds old.
[[nodiscard]] inline std::chrono::seconds age_of(Clock::time_point then, Clock::time_point now) {
  if (then >= now) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(now - then);
}

}  // namespace peer::support
