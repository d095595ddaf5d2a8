// The gateway's readers of outside text, chosen by the first byte:
// gateway.json, gateway-client.json, the band identity in peer.json,
// gateway-meter.json and a band device's `Open`. What reads and has a
// writer is written again and reads back to the same text.

#include "fuzz/fuzz_support.hpp"
#include "network/gateway/files.hpp"
#include "network/gateway/meter.hpp"
#include "network/gateway/open_message.hpp"

namespace {

using namespace network::gateway;

std::optional<Settings> settings(std::string_view text) {
  auto read = parse_settings(text);
  return read ? std::optional<Settings>(std::move(*read)) : std::nullopt;
}

void band_identity(std::string_view text) {
  const auto identity = parse_band_identity(text);
  if (!identity) return;
  fuzz::require(is_hex_text(identity->group, 64), "the group is 64 hex digits");
}

void client_config(std::string_view text) {
  const auto config = parse_client_config(text);
  if (!config) return;
  fuzz::require(config->first.starts_with("http://127.0.0.1:"), "the proxy is on loopback");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text = fuzz::text_of(data + 1, size - 1);
  switch (data[0] % 5) {
    case 0:
      if (const auto read = settings(text)) (void)fuzz::round_trip(*read, settings, settings_text);
      break;
    case 1: client_config(text); break;
    case 2: band_identity(text); break;
    case 3:
      if (const auto meter = parse_meter(text)) (void)fuzz::round_trip(*meter, parse_meter, meter_text);
      break;
    default:
      if (const auto open = parse_open(text)) (void)fuzz::round_trip(*open, parse_open, open_text);
  }
  return 0;
}
