#pragma once
// The soundcheck state of this device and the reports band devices send of
// theirs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/json/value.hpp"

namespace peer::soundcheck {

struct Ack {
  std::string run;
  std::uint64_t rev = 0;
  bool operator==(const Ack&) const = default;
};

// One device's soundcheck report, as it travels between devices.
struct RemoteFrame {
  std::uint8_t protocol = 1;
  std::string coordinator_peerid;
  std::optional<std::string> member;
  core::json::Value status;  // null when there is none
  std::optional<Ack> ack;
  bool operator==(const RemoteFrame&) const = default;
};

// This device's own soundcheck state.
struct OwnState {
  std::string member;
  core::json::Value status;
  std::optional<Ack> ack;
  std::chrono::steady_clock::time_point changed_at{};
};

}  // namespace peer::soundcheck
