// A sync package in its text form, imported into the band library as the
// sync/import_text action does: all or nothing.

#include "core/json/canonical.hpp"
#include "core/library/document.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::BandLibrary band;
  fuzz::BandLibrary library = band;
  const std::string before = core::library::library_document_to_text(library.live.document());
  const auto imported =
      library.run("sync/import_text", core::json::Value{{"text", std::string(fuzz::text_of(data, size))}});
  if (!imported)
    fuzz::require(core::library::library_document_to_text(library.live.document()) == before,
                  "a refused import changes nothing");
  return 0;
}
