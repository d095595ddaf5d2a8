#pragma once
// The frames of the live channel steps: one wire message each, written
// compactly with the protocol number first. Readers refuse unknown and
// repeated members; a missing record member reads as none.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "peer/config/settings.hpp"
#include "peer/config/seed.hpp"

namespace peer::live {

// The only protocol of each live channel this device speaks.
inline constexpr std::uint8_t protocol = 1;

struct CueOwnershipFrame {
  std::uint8_t cue_ownership = protocol;
  std::optional<Ownership> ownership;
  bool operator==(const CueOwnershipFrame&) const = default;
};

// The leading device as a peer may dial it.
struct Endpoint {
  std::string id;
  std::string name;
  SocketAddress address;
  bool operator==(const Endpoint&) const = default;
};

struct LeadershipFrame {
  std::uint8_t show_leadership = protocol;
  std::optional<Leadership> leadership;
  std::optional<Endpoint> endpoint;
  bool operator==(const LeadershipFrame&) const = default;
};

void write_cue_frame(std::string& out, const CueOwnershipFrame& frame);
[[nodiscard]] core::json::Read<CueOwnershipFrame> read_cue_frame(const core::json::Value& value,
                                                                 const core::json::Annotations* notes);

void write_leadership_frame(std::string& out, const LeadershipFrame& frame);
[[nodiscard]] core::json::Read<LeadershipFrame> read_leadership_frame(const core::json::Value& value,
                                                                      const core::json::Annotations* notes);

}  // namespace peer::live
