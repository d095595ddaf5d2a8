// The library document as library.json holds it, and as the browser core
// reads its own snapshot (trusted). What reads either way passes through the
// store check without harm, and its written text reads back both ways and is
// written again byte for byte.

#include "core/library/document.hpp"
#include "core/library/save.hpp"
#include "core/sync/store_check.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

auto reader(core::sync::Written written) {
  return [written](std::string_view text) { return core::library::read_library_document(text, written); };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text_of(data, size);
  if (const auto trusted = core::library::read_library_document(text, core::sync::Written::trust))
    (void)core::sync::validate_store(trusted->store);
  const auto document = core::library::read_library_document(text);
  if (!document) return 0;
  (void)core::sync::validate_store(document->store);
  // A document written larger than the file may be is never read back.
  const auto written_within_limit = [](const core::library::Data& doc) {
    std::optional<std::string> text = core::library::library_document_to_text(doc);
    if (text->size() > core::library::max_library_bytes) text.reset();
    return text;
  };
  for (const auto written : {core::sync::Written::check, core::sync::Written::trust})
    (void)fuzz::round_trip(*document, reader(written), written_within_limit);
  return 0;
}
