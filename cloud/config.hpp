#pragma once
// The online link settings (`cloud.json`) and the band link, with their
// validity rules.
//
// `cloud.json` is one compact object `{"enabled":…,"origin":…,"token":…}`,
// the three members in this order, `null` for an absent value. Its `token`
// is never the device token itself but the token sealed under this
// installation's key (token_seal.hpp); a file that still holds a plain
// device token is read as it is and sealed at its next write.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace cloud {

struct Config {
  bool enabled = false;
  std::optional<std::string> origin;
  std::optional<std::string> token;  // the device token, never its sealed form
  friend bool operator==(const Config&, const Config&) = default;
};

// The band link that the web service keeps per online library.
struct Pairing {
  std::string code;
  std::string leader;
  friend bool operator==(const Pairing&, const Pairing&) = default;
};

// The prefix, then exactly 64 lower-case hexadecimal digits.
[[nodiscard]] bool is_device_token(std::string_view text);

// Nothing, or "Plak de volledige apparaatcode van <host>" (the service's
// origin with a token of another form) or "Gebruik een apparaatcode van
// <origin>/bandagenda/app" (everything else that is not the unlinked state).
[[nodiscard]] core::Result<void> validate_config(const Config& config);

// Nothing or "Online bandkoppeling is ongeldig".
[[nodiscard]] core::Result<void> validate_band_link(const Pairing& link);

// The file text with `stored_token` in place of the token (its sealed form).
[[nodiscard]] std::string settings_text(const Config& config, const std::optional<std::string>& stored_token);

// The stored form as the file holds it: the three members and nothing else
// (unknown or repeated members refused, only white space after the object).
struct StoredConfig {
  bool enabled = false;
  std::optional<std::string> origin;
  std::optional<std::string> token;  // as stored: plain or sealed
};
[[nodiscard]] std::optional<StoredConfig> read_stored_config(std::string_view text);

// The band link record: an object of exactly `code` and `leader` (or the
// array of the two), both texts; none otherwise.
[[nodiscard]] std::optional<Pairing> pairing_from_value(const core::json::Value& value,
                                                        const core::json::Annotations* notes = nullptr);
// `{"code":…,"leader":…}`, compact.
[[nodiscard]] std::string pairing_text(const Pairing& link);

}  // namespace cloud
