#pragma once
// Loading the member-profile journal at the start. The load never writes,
// renames or removes the file; a file it refuses is refused whole.

#include <string>
#include <string_view>

#include "core/result.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

// The journal of `peer-member-profiles.json` in `data_folder`: empty when
// there is no such file. Otherwise it must be a plain file (no folder, no
// link) of at most 2,097,152 bytes holding the file record with version 1,
// at most 32 valid entries and no key twice, and written again at most
// 2,097,152 bytes; the entries come out in key order. Else the message of
// the first rule it breaks.
[[nodiscard]] core::Result<ProfileJournal> load_journal(const std::string& data_folder);

// The entries of a journal file's text, under the same rules and messages.
[[nodiscard]] core::Result<Entries> journal_from_text(std::string_view text);

}  // namespace peer::member_profiles
