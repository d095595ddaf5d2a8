// A store's JSON text. What reads goes through the store check, and its
// canonical text reads back and is written again byte for byte.

#include "core/sync/store.hpp"
#include "core/sync/store_check.hpp"
#include "core/sync/store_reader.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto store = core::sync::read_store(fuzz::text_of(data, size), core::sync::max_store_bytes);
  if (!store) return 0;
  (void)core::sync::validate_store(*store);
  (void)fuzz::round_trip(
      *store, [](std::string_view written) { return core::sync::read_store(written, written.size()); },
      core::sync::store_to_text);
  return 0;
}
