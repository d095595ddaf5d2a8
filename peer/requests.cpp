#include "peer/requests.hpp"

#include "core/crypto/sha256.hpp"
#include "core/json/record.hpp"
#include "core/text/unicode.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

namespace json = core::json;

constexpr std::string_view settings_names[] = {"name", "enabled", "publish", "follow", "seeds", "auto_follow"};
constexpr json::RecordShape settings_shape{"Settings", settings_names};
constexpr std::string_view join_names[] = {"name", "code", "seeds", "auto_follow", "publish", "follow"};
constexpr json::RecordShape join_shape{"Join", join_names};
constexpr std::string_view transfer_names[] = {"to", "expected"};
constexpr json::RecordShape transfer_shape{"Request", transfer_names, json::Unknown::refuse, 2};
constexpr std::string_view mode_names[] = {"mode", "name", "seeds"};
constexpr json::RecordShape mode_shape{"Request", mode_names};

json::Read<json::RecordReader> open_object(const json::Value& body, const json::RecordShape& shape,
                                           const json::Annotations* notes) {
  if (!body.is_object()) return core::unexpected(json::ReadError{"expected an object", {}});
  return json::RecordReader::open(body, shape, notes);
}

json::Read<std::vector<std::string>> seed_texts(const json::RecordReader& r, std::size_t index, bool required) {
  const json::Value* seeds = r.member(index);
  if (seeds == nullptr) {
    if (required) return core::unexpected(r.missing_error(index));
    return std::vector<std::string>();
  }
  return json::texts_from_value(*seeds, r.notes(), "seeds");
}

}  // namespace

json::Read<SettingsRequest> read_settings_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, open_object(body, settings_shape, notes));
  SettingsRequest request;
  CORE_TRY(request.name, r.text(0));
  CORE_TRY(request.enabled, r.flag(1));
  CORE_TRY(request.publish, r.flag(2));
  CORE_TRY(request.follow, r.optional_text(3));
  CORE_TRY(request.seeds, seed_texts(r, 4, true));
  CORE_TRY(request.auto_follow, r.flag(5, false));
  return request;
}

json::Read<JoinRequest> read_join_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, open_object(body, join_shape, notes));
  JoinRequest request;
  CORE_TRY(request.name, r.text(0));
  CORE_TRY(request.code, r.optional_text(1));
  CORE_TRY(request.seeds, seed_texts(r, 2, false));
  CORE_TRY(request.auto_follow, r.optional_flag(3));
  CORE_TRY(request.publish, r.optional_flag(4));
  CORE_TRY(request.follow, r.optional_text(5));
  return request;
}

json::Read<Request> read_transfer_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, transfer_shape, notes));
  Request request;
  CORE_TRY(request.to, r.text(0));
  CORE_TRY(request.expected, r.nested<core::records::Ownership>(1, ownership_from_value));
  return request;
}

json::Read<ModeRequest> read_mode_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, open_object(body, mode_shape, notes));
  ModeRequest request;
  CORE_TRY(request.mode, r.text(0));
  CORE_TRY(request.name, r.optional_text(1));
  if (r.member(2) != nullptr) {
    CORE_TRY(request.seeds, seed_texts(r, 2, true));
  }
  return request;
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
    CORE_TRY(Seed seed, parse_peer_address(trimmed));
    seeds.push_back(seed);
  }
  return seeds;
}

std::optional<std::string> strip_band_code_prefix(std::string_view text) {
  const auto trimmed = core::text::unicode::trim_white_space(text);
  if (trimmed.substr(0, band_code_prefix.size()) != band_code_prefix) return std::nullopt;
  return std::string(trimmed.substr(band_code_prefix.size()));
}

std::string new_band_key(core::text::PlatformInputs& random) {
  std::string bytes;
  for (int i = 0; i < 2; ++i) {
    core::text::Uuid uuid = random.random_bytes();
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);  // variant 1
    bytes.append(reinterpret_cast<const char*>(uuid.data()), uuid.size());
  }
  return core::crypto::sha256_hex(bytes);
}

}  // namespace peer
