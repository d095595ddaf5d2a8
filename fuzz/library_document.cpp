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
  const std::string written = core::library::library_document_to_text(*document);
  if (written.size() > core::library::max_library_bytes) return 0;
  const auto again = core::library::read_library_document(written);
  fuzz::require(again.ok(), "the written document reads");
  fuzz::require(core::library::library_document_to_text(*again) == written, "the document is written again alike");
  return 0;
}
