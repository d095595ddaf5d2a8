/*
 * Turns the agenda cache and the version record into frame text and back. Reading a version takes
 * two steps: read_version settles only the shape of the record, and check_version then judges the
 * protocol number and the digest.
 */
#include "peer/agenda/agenda_frames.hpp"

#include <algorithm>

#include "core/agenda/event_json.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/record_table.hpp"
#include "core/text/utf8.hpp"
#include "network/wire/typed.hpp"
#include "peer/agenda/messages.hpp"

namespace peer::agenda {
namespace {

namespace json = core::json;

constexpr std::size_t digest_length = 64;

constexpr auto version_table =
    json::record_table<Version>("Version", json::Unknown::refuse, 2, json::member("agenda", &Version::agenda),
                                json::member("digest", &Version::digest));

}  // namespace

core::Result<std::string> agenda_events_to_json(const std::optional<core::agenda::Cache>& cache) {
  // No cache still yields a text, so "null" can be sent and hashed like any other frame.
  if (!cache) return std::string("null");
  std::string text;
  core::agenda::cache_to_text(*cache, text);
  // Checking the finished text once covers the strings written into it, wherever they sit in the
  // cache.
  if (!core::text::utf8::is_valid(text)) return core::fail(std::string(messages::agenda_invalid));
  return text;
}

// Works on bytes, not on meaning: one extra space gives another digest, so pass the frame text
// itself and not a rewritten copy.
std::string agenda_digest(std::string_view cache_text) { return core::crypto::sha256_hex(cache_text); }

std::string version_text(const Version& version) {
  std::string out;
  json::append_record_text(version_table, out, version);
  return out;
}

json::Read<Version> read_version_record(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(version_table, value, notes);
}

core::Result<Version> read_version(std::string_view text) {
  return network::wire::parse_record(text, read_version_record);
}

core::Result<void> check_version(const Version& version) {
  // The length test is needed beside the digit test: "ab" holds only hexadecimal digits but stops
  // at 2 against 64, and all_of alone would accept an empty digest.
  if (version.agenda != 1 || version.digest.size() != digest_length ||
      !std::all_of(version.digest.begin(), version.digest.end(), core::text::is_hex_digit))
    return core::fail(std::string(messages::version_invalid));
  return core::ok();
}

core::Result<std::optional<core::agenda::Cache>> read_cache_frame(std::string_view text) {
  return network::wire::parse_record(text, core::agenda::read_cache);
}

}  // namespace peer::agenda
