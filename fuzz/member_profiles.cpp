// peer-member-profiles.json, the member-profile journal, read as the peer
// service loads it (the file record, then every entry rule and the journal
// limits). What loads is written again and loads back to the same text.

#include "fuzz/fuzz_support.hpp"
#include "peer/member_profiles/journal_load.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto entries = peer::member_profiles::journal_from_text(fuzz::text_of(data, size));
  if (!entries) return 0;
  const std::string written = peer::member_profiles::write_journal(*entries);
  const auto again = peer::member_profiles::journal_from_text(written);
  fuzz::require(again.ok(), "the written journal loads");
  fuzz::require(peer::member_profiles::write_journal(*again) == written, "the journal is written again alike");
  return 0;
}
