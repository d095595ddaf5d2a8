/*
 * Judges link settings and band links, and turns both into their JSON text and back. Texts are
 * built by hand in a fixed member order, while reading goes through RecordReader with the shapes
 * below. Reading checks only the form: whether the values are acceptable is up to validate_config
 * and validate_band_link, which callers run separately. A stored token may be sealed, so
 * read_stored_config returns its own type instead of a Config.
 */
#include "cloud/config.hpp"

#include <algorithm>
#include <array>

#include "cloud/constants.hpp"
#include "cloud/messages.hpp"
#include "core/json/canonical.hpp"
#include "core/json/record.hpp"
#include "core/text/uuid.hpp"

namespace cloud {
namespace {

using core::fail;

bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// `prefix`, then 64 lower-case hexadecimal digits.
bool prefixed_hex(std::string_view text, std::string_view prefix) {
  // The exact length is checked first: with a prefix of 14 characters, only a text of 78 goes on
  // to the digit check.
  if (text.size() != prefix.size() + 64 || !text.starts_with(prefix)) return false;
  const auto digits = text.substr(prefix.size());
  return std::all_of(digits.begin(), digits.end(), is_lower_hex);
}

// An absent value becomes the bare word null, whereas a text reading null is written in quotes, so
// the two stay distinct.
void append_optional(std::string& out, const std::optional<std::string>& text) {
  if (text) core::json::append_string(out, *text);
  else out += "null";
}

// The order fixes the indexes used in read_stored_config: 0 `enabled`, 1 `origin`, 2 `token`.
constexpr std::array<std::string_view, 3> config_names{"enabled", "origin", "token"};
constexpr core::json::RecordShape config_shape{"Config", config_names};
constexpr std::array<std::string_view, 2> pairing_names{"code", "leader"};
constexpr core::json::RecordShape pairing_shape{"Pairing", pairing_names};

}  // namespace

bool is_device_token(std::string_view text) { return prefixed_hex(text, token_prefix); }

core::Result<void> validate_config(const Config& config) {
  // Two states are valid: nothing set and switched off, or the service's origin with a well-formed
  // token, switched on or off. An origin without a token fails, even when switched off.
  if (!config.origin && !config.token && !config.enabled) return core::ok();
  if (config.origin && config.token && *config.origin == service_origin) {
    if (is_device_token(*config.token)) return core::ok();
    return fail(std::string(messages::paste_full_code_of) + std::string(service_host));
  }
  return fail(std::string(messages::use_code_of) + std::string(service_origin) + std::string(device_code_page));
}

core::Result<void> validate_band_link(const Pairing& link) {
  const bool code_ok = prefixed_hex(link.code, band_code_prefix) &&
                       link.code.find_first_not_of('0', band_code_prefix.size()) != std::string::npos;
  if (!code_ok || !core::text::is_uuid_text(link.leader)) return fail(std::string(messages::band_link_invalid));
  return core::ok();
}

// The token in `config` is not looked at; only `stored_token` is written. The unlinked state gives
// {"enabled":false,"origin":null,"token":null}.
std::string settings_text(const Config& config, const std::optional<std::string>& stored_token) {
  std::string out = R"({"enabled":)";
  out += config.enabled ? "true" : "false";
  out += R"(,"origin":)";
  append_optional(out, config.origin);
  out += R"(,"token":)";
  append_optional(out, stored_token);
  out += '}';
  return out;
}

std::optional<StoredConfig> read_stored_config(std::string_view text) {
  auto document = core::json::read_document(text, settings_file_most);
  if (!document) return std::nullopt;
  const auto& value = document->value;
  // Refuses the array form, which pairing_from_value does let through.
  if (!value.is_object()) return std::nullopt;
  auto reader = core::json::RecordReader::open(value, config_shape, &document->notes);
  if (!reader) return std::nullopt;
  auto enabled = reader->flag(0);
  auto origin = reader->optional_text(1);
  auto token = reader->optional_text(2);
  // These test whether reading failed, not whether a value is present: a null origin or token is
  // read successfully as an empty optional.
  if (!enabled || !origin || !token) return std::nullopt;
  return StoredConfig{*enabled, std::move(origin).value(), std::move(token).value()};
}

std::optional<Pairing> pairing_from_value(const core::json::Value& value, const core::json::Annotations* notes) {
  auto reader = core::json::RecordReader::open(value, pairing_shape, notes);
  if (!reader) return std::nullopt;
  auto code = reader->text(0);
  auto leader = reader->text(1);
  // Both members must be texts, but their content is not checked here.
  if (!code || !leader) return std::nullopt;
  return Pairing{std::move(code).value(), std::move(leader).value()};
}

std::string pairing_text(const Pairing& link) {
  std::string out = R"({"code":)";
  core::json::append_string(out, link.code);
  out += R"(,"leader":)";
  core::json::append_string(out, link.leader);
  out += '}';
  return out;
}

}  // namespace cloud
