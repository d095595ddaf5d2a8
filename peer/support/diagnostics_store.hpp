#pragma once
// The peer diagnostics the band state keeps: requests for a diagnosis
// between band devices and the answers to them. Empty at every start.

#include <chrono>
#include <string>
#include <vector>

#include "core/json/value.hpp"

namespace peer::support {

struct DiagnosisRequest {
  std::string id;
  std::string kind;
  std::string requester_peer;
  std::string requester_member;
  std::string target_peer;
};

struct DiagnosisReply {
  std::string id;
  std::string requester_peer;
  std::string responder_peer;
  core::json::Value diagnosis;
};

enum class RequestStatus { pending, answered, declined, expired };

struct StoredRequest {
  DiagnosisRequest request;
  RequestStatus status = RequestStatus::pending;
  std::chrono::steady_clock::time_point made_at{};
  bool from_peer = false;
};

struct StoredReply {
  DiagnosisReply reply;
  std::chrono::steady_clock::time_point made_at{};
};

struct DiagnosticsStore {
  std::vector<StoredRequest> requests;
  std::vector<StoredReply> replies;
  std::vector<std::chrono::steady_clock::time_point> recent_requests;
};

}  // namespace peer::support
