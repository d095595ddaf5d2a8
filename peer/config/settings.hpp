#pragma once
// The peer settings record `Config`, kept whole in `peer.json`: how this
// device takes part in the band's exchange on the local network.
//
// Thread rule: the record lives in the band state and is read or changed
// only under its lock; callers copy it there and work on the copy.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/following/leader_stamp.hpp"
#include "core/json/reader.hpp"
#include "core/records/cue_records.hpp"
#include "core/result.hpp"
#include "peer/config/seed.hpp"

namespace peer {

using Leadership = core::following::Leader;
using Ownership = core::records::Ownership;
using BandKey = std::array<std::uint8_t, 32>;

// Members in declared order, which is also their order in `peer.json`.
struct Config {
  std::string name;
  std::optional<std::string> key;  // the band key text: 64 hexadecimal digits
  bool enabled = false;
  std::vector<Seed> seeds;
  bool publish = false;
  std::optional<std::string> follow;  // a device id
  bool auto_follow = false;
  bool bootstrap_blocked = false;
  std::optional<Ownership> cue_owner;
  std::uint8_t cue_protocol = 0;
  std::optional<Leadership> leadership;
  bool operator==(const Config&) const = default;
};

inline constexpr std::size_t max_settings_file = 65'536;
inline constexpr std::size_t max_name_scalars = 40;
inline constexpr std::size_t max_seeds = 16;

// The 32 bytes of a band key text: exactly 64 hexadecimal digits of either
// case, not all "0"; the text is taken as it is (no trimming). Otherwise
// "Bandcode is ongeldig".
[[nodiscard]] core::Result<BandKey> parse_band_key(std::string_view text);

// Success, or the message of the first rule the settings break.
[[nodiscard]] core::Result<void> validate_settings(const Config& settings);

// The compact text of `peer.json`: the six first members always, the rest
// only when set.
[[nodiscard]] std::string write_settings(const Config& settings);

// Reads the text of `peer.json`: an object (members in any order, each at
// most once, none unknown; a missing one takes its default) or an array of
// up to eleven values in member order. The values are not checked here.
[[nodiscard]] core::json::Read<Config> read_settings(std::string_view text);

// An independent copy; the record holds only values, so a copy shares
// nothing with its source.
[[nodiscard]] inline Config copy_settings(const Config& settings) { return settings; }

// The stored leader stamp and cue ownership as the settings and the live
// frames hold them: null is none; otherwise the record's object or array
// form (an ownership's `conflict` may be left out).
[[nodiscard]] core::json::Read<std::optional<Leadership>> read_leader_stamp(const core::json::Value& value,
                                                                            const core::json::Annotations* notes);
[[nodiscard]] core::json::Read<std::optional<Ownership>> read_cue_ownership(const core::json::Value& value,
                                                                            const core::json::Annotations* notes);

}  // namespace peer
