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
  const std::string written = peer::write_settings(*settings);
  const auto again = peer::read_settings(written);
  fuzz::require(again.ok(), "the written settings read");
  fuzz::require(*again == *settings, "the settings read back alike");
  fuzz::require(peer::write_settings(*again) == written, "the settings are written again alike");
  return 0;
}
