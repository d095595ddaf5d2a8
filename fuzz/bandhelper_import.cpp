// A BandHelper import request (library/preview_bandhelper and
// library/import_bandhelper) read from JSON text with its annotations. What
// the conversion answers reads as a bundle, the very records that an import
// takes in, and converting again gives the same answer; a refused import
// leaves the band library as it was.

#include "core/actions/bundle.hpp"
#include "core/bandhelper/import_export.hpp"
#include "core/library/document.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::BandLibrary band;
  const auto text = fuzz::text_of(data, size);
  auto body = core::json::read_document(text, text.size());
  if (!body) return 0;
  constexpr std::uint64_t now = 1'714'000'000;
  const auto outcome = core::bandhelper::convert_request(body->value, &body->notes, now);
  if (outcome) {
    const auto read = core::actions::bundle_from_json((*outcome)["bundle"]);
    fuzz::require(read.ok(), "the outcome's bundle reads");
    const auto records = core::bandhelper::import_request(core::json::Value(body->value), &body->notes, now);
    fuzz::require(records && *read == records->bundle, "the import takes the records that bundle reads as");
    const auto again = core::bandhelper::convert_request(body->value, &body->notes, now);
    fuzz::require(again && *again == *outcome, "the conversion answers the same twice");
  }
  fuzz::BandLibrary library = band;
  const std::string before = core::library::library_document_to_text(library.live.document());
  if (!library.run("library/import_bandhelper", body->value, &body->notes))
    fuzz::require(core::library::library_document_to_text(library.live.document()) == before,
                  "a refused import changes nothing");
  return 0;
}
