#pragma once
// Reading a record from JSON text the way outside input is read: with the
// annotations that let record readers refuse members given twice.

#include <string_view>

#include "core/json/reader.hpp"

namespace core::testing {

// `reader` is a record reader taking (const json::Value&, const json::Annotations*).
template <class Reader>
[[nodiscard]] auto read_text_with(std::string_view text, Reader reader) {
  auto doc = json::read_document(text);
  using Read = decltype(reader(doc->value, &doc->notes));
  if (!doc) return Read(unexpected(doc.take_error()));
  return reader(doc->value, &doc->notes);
}

}  // namespace core::testing
