#pragma once
// The greeting that opens every band session: the dialer's `Hello`, and the
// answerer's `Reply` with its own `Hello` and whether both libraries are in
// the same state. Both travel as one wire message each, as compact JSON with
// the members in declared order; peers read either the object form or the
// array of the values in member order.
//
// Thread rule: plain values; reading and writing take no lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/live/live_library.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"
#include "core/view/library_access.hpp"
#include "peer/config/settings.hpp"

namespace peer {

struct Hello {
  std::uint8_t version = 1;
  std::string id;                                       // the sender's library actor
  std::string name;                                     // the sender's display name
  std::uint16_t port = 0;                               // the sender's session listener
  std::string digest;                                   // the sender's library digest
  std::optional<core::show::StampedPosition> position;  // none unless the sender publishes it
  friend bool operator==(const Hello&, const Hello&) = default;
};

struct Reply {
  Hello hello;  // the answerer's own
  bool equal = false;
  friend bool operator==(const Reply&, const Reply&) = default;
};

// The name a device greets with when neither its identity nor its settings
// hold one: peers refuse a blank name, and a fresh installation has none.
inline constexpr std::string_view fallback_device_name = "Dit toestel";

inline constexpr std::uint16_t least_greeting_port = 1024;

// A device name as the band shows it: valid UTF-8, not blank, at most 40
// characters, no control characters.
[[nodiscard]] bool valid_name(std::string_view name);

void write_hello(std::string& out, const Hello& hello);
void write_reply(std::string& out, const Reply& reply);

// Readers over a value read from text; `notes` (may be null) let them refuse
// a member given twice. Unknown members are refused.
[[nodiscard]] core::json::Read<Hello> read_hello(const core::json::Value& value, const core::json::Annotations* notes);
[[nodiscard]] core::json::Read<Reply> read_reply(const core::json::Value& value, const core::json::Annotations* notes);
using core::show::show_position_from_value;

// The first of the identity name and the settings name that is not blank,
// else the fallback name.
[[nodiscard]] std::string greeting_name(std::string_view identity_name, std::string_view settings_name);

// This device's `Hello` from its live library; the caller holds the library
// lock. The digest and the show position come from `access`, which keeps
// them between sessions where it can: worked out afresh they read every song.
// Stamping the position (only with `publish`) may count its sequence on.
// `now` is the wall clock in seconds, for the current song list.
[[nodiscard]] Hello make_hello(core::view::LibraryAccess& access, const Config& settings, std::uint16_t own_port,
                               std::uint64_t now);

// The checks of a received `Hello` against this device's `actor`: one
// message whatever failed, since a copied data folder is the usual cause.
[[nodiscard]] core::Result<void> check_hello_fields(const Hello& hello, std::string_view own_actor);

}  // namespace peer
