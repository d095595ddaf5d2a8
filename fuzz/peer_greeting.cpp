// What another band device sends before any key-checked state changes: the
// greeting records of a session and the discovery beacon, read as a peer's.
// What reads is written again and reads back to the same record, as long as
// the written beacon fits a datagram.

#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"
#include "peer/discovery/beacon.hpp"
#include "peer/steps/greeting.hpp"

namespace {

template <class Read, class Write>
void round_trip(const core::json::Document& document, Read read, Write write) {
  const auto record = read(document.value, &document.notes);
  if (!record) return;
  const auto back = fuzz::round_trip(*record, fuzz::text_reader(read), fuzz::text_writer(write));
  fuzz::require(*back == *record, "the record reads back alike");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  if (const auto document = core::json::read_document(text, 7'340'032)) {
    round_trip(*document, peer::read_hello, peer::write_hello);
    round_trip(*document, peer::read_reply, peer::write_reply);
  }
  if (const auto beacon = peer::read_beacon(text)) {
    // The array form is shorter than the object form by its member names:
    // a beacon read near the datagram limit may be written past it, and a
    // datagram past it never reads.
    if (peer::beacon_text(*beacon).size() > peer::max_beacon_bytes) {
      fuzz::require(!peer::read_beacon(peer::beacon_text(*beacon)).has_value(),
                    "a beacon past the datagram limit does not read");
    } else {
      const auto again = fuzz::round_trip(*beacon, peer::read_beacon, peer::beacon_text);
      fuzz::require(again && *again == *beacon, "the beacon reads back alike");
    }
  }
  (void)peer::accept_beacon({192, 168, 1, 2}, text, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff",
                            "0123456789abcdef0123456789abcdef");
  return 0;
}
