/*
 * Turns the gateway's small JSON files into checked values and writes the text of two of them. The
 * parse functions work on text alone; the read functions add the path and the size limit and then
 * hand over to them. Settings failures carry a message for the user, while the client config and
 * the band identity collapse every failure into none. The band identity is derived rather than
 * stored: the key in the peer file gives both the group digest and the raw key bytes.
 */
#include "network/gateway/files.hpp"

#include <algorithm>
#include <array>

#include "core/crypto/sha256.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/text/hex.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "network/gateway/messages.hpp"
#include "network/companion/apps.hpp"
#include "network/random_uuid.hpp"

namespace network::gateway {
namespace {

using core::files::LimitedRead;
using core::text::hex_digit;

// The positions count: parse_settings asks the reader for member 0 as a flag and member 1 as text,
// so a new order here needs new indexes there.
constexpr std::array<std::string_view, 2> settings_members{"enabled", "id"};
constexpr core::json::RecordShape settings_shape{"Settings", settings_members, core::json::Unknown::refuse, 2};

// Control characters removed (C0, DEL and C1), then cut to 40 characters.
std::string device_name(const core::json::Value& peer) {
  const std::string* name = core::json::text_member(peer, "name");
  // The default stands in only when there is no text name; a name made up entirely of control
  // characters becomes empty instead.
  if (name == nullptr) return "Bandbrug";
  std::string kept;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < name->size() && characters < 40;) {
    const auto lead = static_cast<unsigned char>((*name)[i]);
    // The lead byte gives the length of the character: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3,
    // 0xF0 gives 4. This relies on well-formed UTF-8, as does the look at the second byte below.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string_view character = std::string_view(*name).substr(i, length);
    i += length;
    // U+0080 to U+009F are encoded as C2 80 to C2 9F, so C2 85 is dropped while C2 A0, the
    // no-break space, is kept.
    const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    if (lead < 0x20 || lead == 0x7F || c1) continue;
    kept.append(character);
    // Only kept characters count towards the 40: three control characters before 40 letters still
    // leave all 40 letters.
    ++characters;
  }
  return kept;
}

}  // namespace

bool is_hex_text(std::string_view text, std::size_t length) {
  return text.size() == length && std::all_of(text.begin(), text.end(), core::text::is_hex_digit);
}

core::Result<Settings> parse_settings(std::string_view text) {
  auto document = core::json::read_document(text, settings_limit);
  if (!document) return core::fail(messages::settings_damaged);
  auto reader = core::json::RecordReader::open(document->value, settings_shape, &document->notes);
  if (!reader) return core::fail(messages::settings_damaged);
  auto enabled = reader->flag(0);
  auto id = reader->text(1);
  if (!enabled || !id) return core::fail(messages::settings_damaged);
  // Checked apart from the shape, so that a well-formed file with a bad id gets the identity
  // message and not the one for damage.
  if (!core::text::is_uuid_text(*id)) return core::fail(messages::bridge_identity_invalid);
  return Settings{*enabled, std::move(*id)};
}

core::Result<Settings> read_settings(const std::string& data_dir) {
  const auto read = core::files::read_limited(data_dir + "/gateway.json", settings_limit);
  switch (read.outcome) {
    case LimitedRead::Outcome::absent: {
      // The new id is not stored here. Until the caller saves the settings, each further read of
      // the absent file draws another id.
      const auto id = random_uuid();
      if (!id) return core::fail(messages::settings_unreadable);
      return Settings{false, core::text::uuid_to_text(*id)};
    }
    case LimitedRead::Outcome::too_large: return core::fail(messages::settings_too_large);
    case LimitedRead::Outcome::unreadable: return core::fail(messages::settings_unreadable);
    case LimitedRead::Outcome::text: break;
  }
  return parse_settings(read.text);
}

std::string settings_text(const Settings& settings) {
  // A fixed member order, not the map order of a JSON object.
  return std::string("{\"enabled\":") + (settings.enabled ? "true" : "false") +
         ",\"id\":" + core::json::Value(settings.id).dump() + "}";
}

// Nothing is checked here: parse_client_config takes the text back only with a port from 1,024 and
// a password of 64 hex digits, so the caller must supply such values.
std::string client_config_text(std::uint16_t port, std::string_view password) {
  return core::json::Value{{"password", password}, {"port", port}}.dump();
}

std::optional<std::pair<std::string, std::string>> parse_client_config(std::string_view text) {
  const auto value = core::json::read(text, client_config_limit);
  if (!value || !value->is_object()) return std::nullopt;
  const auto port = value->find("port");
  const std::string* password = core::json::text_member(*value, "password");
  // The test against end() must come first, because the next one dereferences the iterator.
  // Testing the kind before get() refuses -1 or 8080.5 instead of converting it.
  if (port == value->end() || core::json::number_kind(*port) != core::json::NumberKind::unsigned_integer ||
      password == nullptr || !is_hex_text(*password, 64))
    return std::nullopt;
  // Read at 64 bits so that the range check sees the real number: cut to 16 bits, 70,000 would
  // become 4,464 and pass.
  const auto number = port->get<std::uint64_t>();
  if (number < 1024 || number > 65535) return std::nullopt;
  // The host is fixed, so the file can choose the port but never send requests to another machine.
  return std::pair{"http://127.0.0.1:" + std::to_string(number), *password};
}

std::optional<std::pair<std::string, std::string>> read_client_config() {
  const auto folder = companion::app_data_dir(companion::CompanionApp::setlist);
  if (!folder) return std::nullopt;
  const auto read = core::files::read_limited(*folder + "/gateway-client.json", client_config_limit);
  if (read.outcome != LimitedRead::Outcome::text) return std::nullopt;
  return parse_client_config(read.text);
}

std::optional<BandIdentity> parse_band_identity(std::string_view peer_json) {
  const auto peer = core::json::read(peer_json, peer_file_limit);
  if (!peer) return std::nullopt;
  const std::string* key = core::json::text_member(*peer, "key");
  if (key == nullptr || !is_hex_text(*key, 64) || key->find_first_not_of('0') == std::string::npos) return std::nullopt;
  BandIdentity identity;
  // The digest covers 17 + 64 = 81 bytes of text: the label and the key's hex digits as the file
  // spells them, not the 32 decoded bytes.
  identity.group = core::crypto::sha256_hex(std::string(group_label) + *key);
  // Digits 2i and 2i + 1 make byte i, the high half first: "a7" gives 10 * 16 + 7 = 167. The
  // length check above keeps the last index, 63, in range.
  for (std::size_t i = 0; i < 32; ++i)
    identity.key[i] = static_cast<std::uint8_t>(hex_digit((*key)[2 * i]) * 16 + hex_digit((*key)[2 * i + 1]));
  identity.name = device_name(*peer);
  return identity;
}

std::optional<BandIdentity> read_band_identity(const std::string& data_dir) {
  const auto read = core::files::read_limited(data_dir + "/peer.json", peer_file_limit);
  if (read.outcome != LimitedRead::Outcome::text) return std::nullopt;
  return parse_band_identity(read.text);
}

}  // namespace network::gateway
