// The library document as library.json holds it. What reads passes through
// the store check without harm, and its written text reads back and is
// written again byte for byte.

#include "core/library/document.hpp"
#include "core/library/save.hpp"
#include "core/sync/store_check.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto document = core::library::read_library_document(fuzz::text_of(data, size));
  if (!document) return 0;
  (void)core::sync::validate_store(document->store);
  // A document written larger than the file may be is never read back.
  const auto written_within_limit = [](const core::library::Data& doc) {
    std::optional<std::string> text = core::library::library_document_to_text(doc);
    if (text->size() > core::library::max_library_bytes) text.reset();
    return text;
  };
  (void)fuzz::round_trip(*document, core::library::read_library_document, written_within_limit);
  return 0;
}
