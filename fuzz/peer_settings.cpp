// peer.json, the peer settings with the band key, read as the peer service
// reads it at the start (the record, then the settings check). What reads
// and passes is written again and reads back to the same settings.

#include "fuzz/fuzz_support.hpp"
#include "peer/config/settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  if (text.size() > peer::max_settings_file) return 0;
  const auto settings = peer::read_settings(text);
  if (!settings || !peer::validate_settings(*settings)) return 0;
  const auto again = fuzz::round_trip(*settings, peer::read_settings, peer::write_settings);
  fuzz::require(*again == *settings, "the settings read back alike");
  return 0;
}
