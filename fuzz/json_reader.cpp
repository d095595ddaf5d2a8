// Strict JSON text. What reads is written canonically; the canonical text
// reads back to the same value and writes the same text again.

#include "core/json/canonical.hpp"
#include "core/json/equal.hpp"
#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text_of(data, size);
  const auto doc = core::json::read_document(text, text.size());
  if (!doc) return 0;
  const auto again = fuzz::round_trip(
      doc->value, [](std::string_view canonical) { return core::json::read(canonical, canonical.size()); },
      [](const core::json::Value& value) { return core::json::canonical_text(value); });
  fuzz::require(core::json::same_value(*again, doc->value), "the canonical text reads as the same value");
  return 0;
}
