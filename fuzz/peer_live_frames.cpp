// What a band device sends in the live steps this fuzzer covers: the
// diagnostics message, the soundcheck frame and the agenda frames, read as
// a peer's. What reads is written again and reads back to the same text.

#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"
#include "peer/agenda/agenda_frames.hpp"
#include "peer/soundcheck/checks.hpp"
#include "peer/support/diagnosis_frame.hpp"

namespace {

template <class Read, class Write>
void round_trip(const core::json::Document& document, Read read, Write write) {
  if (const auto record = read(document.value, &document.notes))
    (void)fuzz::round_trip(*record, fuzz::text_reader(read), fuzz::text_writer(write));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  if (const auto document = core::json::read_document(text, 7'340'032)) {
    round_trip(*document, peer::support::read_frame, peer::support::write_frame);
    round_trip(*document, peer::soundcheck::read_frame, peer::soundcheck::write_frame);
    if (const auto frame = peer::support::read_frame(document->value, &document->notes))
      (void)peer::support::check_frame(*frame);
    if (const auto frame = peer::soundcheck::read_frame(document->value, &document->notes))
      (void)peer::soundcheck::frame_acceptable(*frame, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
  }
  if (const auto version = peer::agenda::read_version(text)) {
    const auto again = fuzz::round_trip(*version, peer::agenda::read_version, peer::agenda::version_text);
    fuzz::require(again->digest == version->digest && again->agenda == version->agenda, "the version reads back alike");
  }
  if (const auto cache = peer::agenda::read_cache_frame(text)) {
    const auto back = fuzz::round_trip(*cache, peer::agenda::read_cache_frame, peer::agenda::agenda_events_to_json);
    if (back) fuzz::require(*back == *cache, "the cache reads back alike");
  }
  return 0;
}
