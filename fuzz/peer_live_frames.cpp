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
  const auto record = read(document.value, &document.notes);
  if (!record) return;
  std::string written;
  write(written, *record);
  const auto again = core::json::read_document(written, written.size());
  fuzz::require(again.ok(), "the written record is JSON");
  const auto back = read(again->value, &again->notes);
  fuzz::require(back.ok(), "the written record reads");
  std::string rewritten;
  write(rewritten, *back);
  fuzz::require(rewritten == written, "the record reads back alike");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  if (const auto document = core::json::read_document(text, 7'340'032)) {
    round_trip(*document, peer::support::read_frame, peer::support::write_frame);
    round_trip(*document, peer::soundcheck::read_frame, peer::soundcheck::write_frame);
    if (const auto frame = peer::support::read_frame(document->value, &document->notes)) (void)peer::support::check_frame(*frame);
    if (const auto frame = peer::soundcheck::read_frame(document->value, &document->notes))
      (void)peer::soundcheck::frame_acceptable(*frame, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
  }
  if (const auto version = peer::agenda::read_version(text)) {
    const auto again = peer::agenda::read_version(peer::agenda::version_text(*version));
    fuzz::require(again.ok() && again->digest == version->digest && again->agenda == version->agenda,
                  "the version reads back alike");
  }
  if (const auto cache = peer::agenda::read_cache_frame(text)) {
    if (const auto written = peer::agenda::agenda_events_to_json(*cache)) {
      const auto back = peer::agenda::read_cache_frame(*written);
      fuzz::require(back.ok() && *back == *cache, "the cache reads back alike");
    }
  }
  return 0;
}
