// peer-member-profiles.json, the member-profile journal, read as the peer
// service loads it (the file record, then every entry rule and the journal
// limits). What loads is written again and loads back to the same text.

#include "fuzz/fuzz_support.hpp"
#include "peer/member_profiles/journal_load.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entries = peer::member_profiles::journal_from_text(fuzz::text_of(data, size));
  if (!entries) return 0;
  (void)fuzz::round_trip(*entries, peer::member_profiles::journal_from_text, peer::member_profiles::write_journal);
  return 0;
}
