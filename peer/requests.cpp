/*
 * Turns the JSON bodies of peer actions into typed records and checks the texts that come with
 * them. Each read function hands a constant member table to the record reader; all but the
 * transfer request insist on an object first. Seed lists leave the reader as plain texts, and
 * parse_seed_addresses turns them into addresses in a separate call. new_band_key stands apart and
 * makes key text from random bytes.
 */
#include "peer/requests.hpp"

#include "core/crypto/sha256.hpp"
#include "core/json/record_table.hpp"
#include "core/text/unicode.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

namespace json = core::json;

using json::Missing;

// Given seeds are a list of texts; null is no list.
json::Read<std::optional<std::vector<std::string>>> given_seeds(const json::RecordReader& r, std::size_t index) {
  const json::Value* seeds = r.member(index);
  // Without the member the result is an empty optional, while `[]` gives a vector that is present
  // but empty; a caller can so tell "not given" from "no seeds".
  if (seeds == nullptr) return std::optional<std::vector<std::string>>();
  CORE_TRY(auto texts, json::texts_from_value(*seeds, r.notes(), "seeds"));
  return std::optional<std::vector<std::string>>(std::move(texts));
}

json::Value seeds_value(const std::optional<std::vector<std::string>>& seeds) {
  return seeds ? json::Value(*seeds) : json::Value();
}

// `auto_follow` is marked keep_default: a body without it reads as the struct's own value, false.
constexpr auto settings_table = json::record_table<SettingsRequest>(
    "Settings", json::Unknown::refuse, 0, json::member("name", &SettingsRequest::name),
    json::member("enabled", &SettingsRequest::enabled), json::member("publish", &SettingsRequest::publish),
    json::member("follow", &SettingsRequest::follow), json::member("seeds", &SettingsRequest::seeds),
    json::member("auto_follow", &SettingsRequest::auto_follow, Missing::keep_default));

// A body without `seeds` keeps the struct's empty vector, so here, unlike in the mode request, it
// reads the same as an empty list.
constexpr auto join_table = json::record_table<JoinRequest>(
    "Join", json::Unknown::refuse, 0, json::member("name", &JoinRequest::name),
    json::member("code", &JoinRequest::code), json::member("seeds", &JoinRequest::seeds, Missing::keep_default),
    json::member("auto_follow", &JoinRequest::auto_follow), json::member("publish", &JoinRequest::publish),
    json::member("follow", &JoinRequest::follow));

constexpr auto transfer_table = json::record_table<Request>(
    "Request", json::Unknown::refuse, 2, json::member("to", &Request::to),
    json::nested("expected", &Request::expected, core::records::read_ownership, core::records::ownership_to_value));

constexpr auto mode_table = json::record_table<ModeRequest>(
    "Request", json::Unknown::refuse, 0, json::member("mode", &ModeRequest::mode),
    json::member("name", &ModeRequest::name), json::custom("seeds", &ModeRequest::seeds, given_seeds, seeds_value));

// A request body from a page is an object; the array form is for peers.
template <class R, class... Members>
json::Read<R> read_object(const json::RecordTable<R, Members...>& table, const json::Value& body,
                          const json::Annotations* notes) {
  if (!body.is_object()) return core::unexpected(json::ReadError{"expected an object", {}});
  return json::read_record(table, body, notes);
}

}  // namespace

json::Read<SettingsRequest> read_settings_request(const json::Value& body, const json::Annotations* notes) {
  return read_object(settings_table, body, notes);
}

json::Read<JoinRequest> read_join_request(const json::Value& body, const json::Annotations* notes) {
  return read_object(join_table, body, notes);
}

// Calls read_record without the object check, because this body may also come as an array: `to`
// first, then `expected`.
json::Read<Request> read_transfer_request(const json::Value& body, const json::Annotations* notes) {
  return json::read_record(transfer_table, body, notes);
}

json::Read<ModeRequest> read_mode_request(const json::Value& body, const json::Annotations* notes) {
  return read_object(mode_table, body, notes);
}

core::Result<Seed> parse_peer_address(std::string_view text) {
  std::string full(text);
  if (full.find(':') == std::string::npos) full += ":" + std::to_string(default_session_port);
  const auto seed = parse_seed(full);
  if (!seed) return core::fail(std::string(messages::seed_unreadable));
  if (!is_private_address(seed->address) || seed->port < least_seed_port)
    return core::fail(std::string(messages::seed_not_local));
  return *seed;
}

core::Result<std::vector<Seed>> parse_seed_addresses(const std::vector<std::string>& texts) {
  std::vector<Seed> seeds;
  for (const auto& text : texts) {
    const auto trimmed = core::text::unicode::trim_white_space(text);
    if (trimmed.empty()) continue;
    // A failure returns at once and drops the seeds gathered so far, so the caller gets the whole
    // list or none of it. Duplicates are kept.
    CORE_TRY(Seed seed, parse_peer_address(trimmed));
    seeds.push_back(seed);
  }
  return seeds;
}

std::optional<std::string> strip_band_code_prefix(std::string_view text) {
  const auto trimmed = core::text::unicode::trim_white_space(text);
  // substr stops at the end of the text, so one shorter than the prefix simply compares unequal. A
  // text that is the prefix alone gives an empty string, not nullopt.
  if (trimmed.substr(0, band_code_prefix.size()) != band_code_prefix) return std::nullopt;
  return std::string(trimmed.substr(band_code_prefix.size()));
}

std::string new_band_key(core::text::PlatformInputs& random) {
  std::string bytes;
  for (int i = 0; i < 2; ++i) {
    core::text::Uuid uuid = random.random_bytes();
    // Byte 6 keeps its low four bits (0xAB becomes 0x4B) and byte 8 its low six (0xFF becomes
    // 0xBF). That fixes six bits in each UUID and leaves 122 random ones, 244 for the two
    // together.
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);  // variant 1
    bytes.append(reinterpret_cast<const char*>(uuid.data()), uuid.size());
  }
  // The hash runs over the raw bytes of both UUIDs, not their hyphenated text, and gives 64
  // hexadecimal digits.
  return core::crypto::sha256_hex(bytes);
}

}  // namespace peer
