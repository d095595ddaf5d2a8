// `companion.json` as another app of the suite left it in its data folder.
// What reads is written again as the compact text, which reads back to the
// same entry and is written alike.

#include "fuzz/fuzz_support.hpp"
#include "network/companion/entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entry = network::companion::parse_entry(fuzz::text_of(data, size));
  if (!entry) return 0;
  const auto again = fuzz::round_trip(*entry, network::companion::parse_entry, network::companion::entry_text);
  fuzz::require(again->app == entry->app && again->port == entry->port && again->key == entry->key,
                "the written entry reads as the same entry");
  return 0;
}
