#pragma once
// The request records of the peer actions that replace the settings
// (`peer/settings`) or start a band link (`peer/create`, `peer/join`), the
// seed address rules every seed list of a request follows, the band code
// text and the making of a new band key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/records/cue_records.hpp"
#include "core/result.hpp"
#include "network/band_code.hpp"
#include "core/text/platform_inputs.hpp"
#include "peer/config/seed.hpp"

namespace peer {

// The body of `peer/settings`.
struct SettingsRequest {
  std::string name;
  bool enabled = false;
  bool publish = false;
  std::optional<std::string> follow;
  std::vector<std::string> seeds;  // as given; see parse_seed_addresses
  bool auto_follow = false;
  bool operator==(const SettingsRequest&) const = default;
};

// The body of `peer/create` and `peer/join`.
struct JoinRequest {
  std::string name;
  std::optional<std::string> code;
  std::vector<std::string> seeds;
  std::optional<bool> auto_follow;
  std::optional<bool> publish;
  std::optional<std::string> follow;
  bool operator==(const JoinRequest&) const = default;
};

// The body of `peer/cue_transfer`: the device that is to take the MIDI role
// and the role record as the caller last saw it.
struct Request {
  std::string to;
  core::records::Ownership expected;
  bool operator==(const Request&) const = default;
};

// The body of `peer/mode`: "self", "lead" or "follow"; the name and the
// seeds replace the stored ones only when given.
struct ModeRequest {
  std::string mode;
  std::optional<std::string> name;
  std::optional<std::vector<std::string>> seeds;
  bool operator==(const ModeRequest&) const = default;
};

inline constexpr std::string_view band_code_prefix = network::band_code_prefix;
inline constexpr std::uint16_t default_session_port = 17768;

// Objects only: members matched exactly, none unknown or given twice; the
// members without a default must be there. The reader's error is for logs;
// the actions answer their own message.
[[nodiscard]] core::json::Read<SettingsRequest> read_settings_request(const core::json::Value& body,
                                                                      const core::json::Annotations* notes);
[[nodiscard]] core::json::Read<JoinRequest> read_join_request(const core::json::Value& body,
                                                              const core::json::Annotations* notes);

// The role record and its hand-overs, each an object or an array in member
// order (an ownership's `conflict` may be left off); strict as above.
inline constexpr auto& ownership_from_value = core::records::read_ownership;
inline constexpr auto& transfers_from_value = core::records::read_transfers;
// An object or a two-element array; `expected` through ownership_from_value.
[[nodiscard]] core::json::Read<Request> read_transfer_request(const core::json::Value& body,
                                                              const core::json::Annotations* notes);

[[nodiscard]] core::json::Read<ModeRequest> read_mode_request(const core::json::Value& body,
                                                              const core::json::Annotations* notes);

// One trimmed, non-empty text: an address without a port gets 17768.
// "Gebruik een lokaal IPv4-adres, eventueel met :poort" when it does not
// read, "Gebruik een lokaal adres en een poortnummer vanaf 1024." when it is
// no local address or its port is below 1024.
[[nodiscard]] core::Result<Seed> parse_peer_address(std::string_view text);
// Every text in order, blank ones skipped; the first bad one ends the list.
[[nodiscard]] core::Result<std::vector<Seed>> parse_seed_addresses(const std::vector<std::string>& texts);

// The key part of a band code: what follows the exact prefix, the text
// trimmed first; none without the prefix.
[[nodiscard]] std::optional<std::string> strip_band_code_prefix(std::string_view text);

// A new band key text: SHA-256 of two random version-4 UUIDs, in lower-case
// hexadecimal.
[[nodiscard]] std::string new_band_key(core::text::PlatformInputs& random);

}  // namespace peer
