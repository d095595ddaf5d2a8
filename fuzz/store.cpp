// A store's JSON text. What reads goes through the store check, and its
// canonical text reads back and is written again byte for byte. Read as a
// band session reads a package, beside a store that holds none of it, it
// gives the same store or the same refusal.

#include "core/sync/store.hpp"
#include "core/sync/store_check.hpp"
#include "core/sync/store_reader.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text_of(data, size);
  const auto store = core::sync::read_store(text, core::sync::max_store_bytes);
  const core::sync::Store none{std::string(core::sync::store_format), "divadi"};
  const auto beside = core::sync::read_store(text, core::sync::max_store_bytes, &none);
  fuzz::require(beside.ok() == store.ok(), "a text reads beside a store as it reads alone");
  if (!store) return 0;
  fuzz::require(core::sync::store_to_text(*beside) == core::sync::store_to_text(*store),
                "a text read beside a store is the store it is alone");
  (void)core::sync::validate_store(*store);
  (void)fuzz::round_trip(
      *store, [](std::string_view written) { return core::sync::read_store(written, written.size()); },
      core::sync::store_to_text);
  return 0;
}
