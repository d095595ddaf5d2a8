#pragma once
// The bridge's stored configuration, `browser-bridge.json`: its identity and
// signing key, the certificate bundle the web service issued for it, its
// on/off switch, the grants it issued and the revocations it knows.
//
// The file is one compact JSON line of at most 2,097,152 bytes, written whole
// to `browser-bridge.tmp` (0600), flushed and renamed over the old file.
// Callers change a copy of the live configuration under the bridge's state
// lock, save the copy, and let it replace the live one only when the save
// succeeded. A file that exists but cannot be read, is too large or damaged
// is never replaced: only a file that is not there gets a new identity, so
// the bridge's key, and every grant it issued, is never lost silently.
// The key never appears in a message or a log line.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/atomic_write.hpp"
#include "core/json/record.hpp"
#include "core/result.hpp"

namespace browser_bridge::server {

struct Bundle {
  std::string protocol;
  std::string id;
  std::string hostname;
  std::string namespace_;
  std::string service;
  std::string role;
  std::string certificate;   // PEM of this bridge's leaf
  std::string intermediate;  // PEM
  std::string root;          // PEM of the pinned band root
  std::string root_hash;
  std::uint64_t expires_at = 0;  // milliseconds since 1970
  std::string profile_url;
  bool operator==(const Bundle&) const = default;
};

struct Identity {
  std::string id;
  std::string service;
  std::string key;  // PKCS#8 PEM of the bridge's P-256 key: a secret
  std::optional<Bundle> bundle;
  bool operator==(const Identity&) const = default;
};

struct Issued {
  std::string browser;
  std::string name;
  std::optional<std::string> member;
  std::uint64_t expires = 0;
  bool operator==(const Issued&) const = default;
};

struct Revocation {
  std::string id;
  std::string issuer;
  std::uint64_t at = 0;
  std::string signature;
  std::string certificate;
  std::string intermediate;
  bool operator==(const Revocation&) const = default;
};

struct Config {
  Identity identity;
  bool enabled = true;
  std::map<std::string, Issued> issued;  // by grant id
  std::vector<Revocation> revoked;       // in stored order
  bool operator==(const Config&) const = default;
};

// A revocation older than this names a grant that has ended anyway: the
// longest grant plus the clock tolerance of its `issued`.
inline constexpr std::uint64_t revocation_kept = 15'552'300;

// The web service's bundle answer: 12 members, unknown ones skipped.
[[nodiscard]] core::json::Read<Bundle> parse_bundle(std::string_view text);
[[nodiscard]] core::json::Read<Bundle> bundle_from_value(const core::json::Value& value,
                                                         const core::json::Annotations* notes);
// `bundle` as the web service sends it: its 12 members.
[[nodiscard]] core::json::Value bundle_value(const Bundle& bundle);

// A list of revocations in its stored form: what `/v1/revocations` gives
// and the other bridges of the band read (six members each, no others).
[[nodiscard]] core::json::Read<std::vector<Revocation>> read_revocations(
    const core::json::Value& value, const core::json::Annotations* notes = nullptr);
[[nodiscard]] core::json::Value revocations_to_json(const std::vector<Revocation>& list);

// The compact file text.
[[nodiscard]] std::string config_text(const Config& config);
// The file text read by the stored form's rules, the identity checked.
// Messages: "...beschadigd..." and "Brugidentiteit ongeldig; origineel bewaard".
[[nodiscard]] core::Result<Config> config_from_text(std::string_view text);

// Drops from `copy` the issued grants that have ended by `now` and the
// revocations older than `revocation_kept`, then writes it to `path`. On a
// failure the file is as it was; the temporary file may remain.
[[nodiscard]] core::Result<void> save_config(const std::string& path, Config& copy, std::uint64_t now,
                                             const core::files::FileSteps& steps = core::files::system_file_steps());

// Reads `path` at start, or makes, saves and answers a new identity when it
// does not exist. Any other failure leaves the file untouched.
[[nodiscard]] core::Result<Config> load_config(const std::string& path, std::uint64_t now,
                                               const core::files::FileSteps& steps = core::files::system_file_steps());

// A revocation in `config` names the grant or ticket `id` of `issuer`.
[[nodiscard]] bool is_revoked(const Config& config, std::string_view id, std::string_view issuer);

// The grants that still count toward the limit of 128: those not ended by `now`.
[[nodiscard]] std::size_t live_grant_count(const Config& config, std::uint64_t now);

// The ids of the grants this bridge issued that have not ended by `now`
// and that it has not withdrawn itself, in key order.
[[nodiscard]] std::vector<std::string> live_grant_ids(const Config& config, std::uint64_t now);

}  // namespace browser_bridge::server
