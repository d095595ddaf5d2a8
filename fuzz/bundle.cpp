// A library bundle (library/preview_bundle and library/import_bundle) read
// from JSON text with its annotations, imported into the band library.

#include "core/library/document.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::BandLibrary band;
  const auto text = fuzz::text_of(data, size);
  auto body = core::json::read_document(text, text.size());
  if (!body) return 0;
  fuzz::BandLibrary library = band;
  (void)library.run("library/preview_bundle", body->value, &body->notes);
  const std::string before = core::library::library_document_to_text(library.live.document());
  const auto imported = library.run("library/import_bundle", body->value, &body->notes);
  if (!imported)
    fuzz::require(core::library::library_document_to_text(library.live.document()) == before,
                  "a refused import changes nothing");
  return 0;
}
