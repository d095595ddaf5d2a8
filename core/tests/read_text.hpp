#pragma once
// Reading a record from JSON text the way outside input is read: with the
// annotations that let record readers refuse members given twice.

#include <cstddef>
#include <string_view>

#include "core/json/reader.hpp"

namespace core::testing {

// The limit that fixtures are read with: far above any fixture, so that a
// test that is not about a size limit never meets one.
inline constexpr std::size_t fixture_json_bytes = 16 * 1024 * 1024;

// `reader` is a record reader taking (const json::Value&, const json::Annotations*).
template <class Reader>
[[nodiscard]] auto read_text_with(std::string_view text, Reader reader) {
  auto doc = json::read_document(text, fixture_json_bytes);
  using Read = decltype(reader(doc->value, &doc->notes));
  if (!doc) return Read(unexpected(doc.take_error()));
  return reader(doc->value, &doc->notes);
}

}  // namespace core::testing
