// output-journal.json, the send journal. What reads is written again and
// reads back to the same text.

#include "fuzz/fuzz_support.hpp"
#include "output/journal/journal_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto journal = output::journal::journal_from_text(fuzz::text_of(data, size));
  if (!journal) return 0;
  const auto written = output::journal::journal_json(*journal);
  if (!written) return 0;
  const auto again = output::journal::journal_from_text(*written);
  fuzz::require(again.ok(), "the written journal reads");
  const auto rewritten = output::journal::journal_json(*again);
  fuzz::require(rewritten.ok() && *rewritten == *written, "the journal is written again alike");
  return 0;
}
