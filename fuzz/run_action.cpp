// A request to the action dispatcher: the first line is the action's path,
// the rest its JSON body, run on the band library as the command table
// would. A refused action leaves the document as it was.

#include "core/library/document.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::BandLibrary band;
  const auto text = fuzz::text_of(data, size);
  const auto line_end = text.find('\n');
  if (line_end == std::string_view::npos) return 0;
  const auto body_text = text.substr(line_end + 1);
  auto body = core::json::read_document(body_text, body_text.size());
  if (!body) return 0;
  fuzz::BandLibrary library = band;
  const std::string before = core::library::library_document_to_text(library.live.document());
  const auto result = library.run(text.substr(0, line_end), std::move(body->value), &body->notes);
  if (!result)
    fuzz::require(core::library::library_document_to_text(library.live.document()) == before,
                  "a refused action changes nothing");
  return 0;
}
