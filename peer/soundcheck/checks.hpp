#pragma once
// What the soundcheck link admits of the companion's records: the status it
// carries unchanged, the member name, the acknowledgement and the local
// input; and the soundcheck frame's written form and reader. No locks, no
// I/O.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "peer/base/soundcheck_records.hpp"

namespace peer::soundcheck {

inline constexpr std::size_t status_limit = 4'096;
inline constexpr std::size_t member_name_limit = 64;  // characters
inline constexpr std::chrono::seconds fresh_for{6};

// None for null; the admitted copy; "Soundcheckstatus te groot" past 4,096
// bytes of compact text (tested first), "Soundcheckstatus ongeldig" for
// any other rule.
[[nodiscard]] core::Result<std::optional<core::json::Value>> check_status(const core::json::Value& value);

// Not blank, at most 64 characters, no control character.
[[nodiscard]] bool is_valid_member_name(std::string_view name);

// An `Ack` from an object or a two-value array; unknown and repeated members
// refused.
[[nodiscard]] core::json::Read<Ack> read_ack(const core::json::Value& value, const core::json::Annotations* notes);
[[nodiscard]] core::json::Value ack_to_json(const std::optional<Ack>& ack);

struct LocalInput {
  std::uint8_t protocol = 1;
  core::json::Value status;
  core::json::Value ack;
};

// The companion's exchange, read and checked in the order its messages
// are given.
struct CheckedInput {
  std::optional<core::json::Value> status;
  std::optional<Ack> ack;
};
[[nodiscard]] core::Result<CheckedInput> check_local_input(const core::json::Value& exchange);

// The frame as it travels: members in declared order, `status` canonical.
void write_frame(std::string& out, const RemoteFrame& frame);
// `protocol` and `coordinator_peerid` required, the rest null when missing.
[[nodiscard]] core::json::Read<RemoteFrame> read_frame(const core::json::Value& value,
                                                       const core::json::Annotations* notes);

// Whether a readable frame from the device `peer` may be kept.
[[nodiscard]] bool frame_acceptable(const RemoteFrame& frame, std::string_view peer);

}  // namespace peer::soundcheck
