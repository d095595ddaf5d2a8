// output-journal.json, the send journal. What reads is written again and
// reads back to the same text.

#include "fuzz/fuzz_support.hpp"
#include "output/journal/journal_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto journal = output::journal::journal_from_text(fuzz::text_of(data, size));
  if (!journal) return 0;
  (void)fuzz::round_trip(*journal, output::journal::journal_from_text, output::journal::journal_json);
  return 0;
}
