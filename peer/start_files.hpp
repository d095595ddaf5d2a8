#pragma once
// What the peer service reads at its start: `peer.json`, the stored
// sample-source choice and the member-profile journal, all in the folder of
// `peer.json`.
//
// None of them stops the start by being unusable. An unusable `peer.json`
// gives the defaults and stays in place until the next settings save keeps
// it aside. A damaged journal, or a damaged choice without a readable
// previous copy, is moved aside under a damaged name at once (nothing may
// later be saved over it), and the service starts with an empty journal or
// no stored choice. Each such case adds its notice.

#include <string>

#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "network/sample_choice/choice.hpp"
#include "peer/config/settings_load.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer {

struct StartFiles {
  LoadedSettings settings;
  network::sample_choice::SampleChoiceStore sample_source;
  member_profiles::ProfileJournal profile_journal;
  std::string notice;  // every notice of the three, joined; empty when all were usable
};

// Fails only when a damaged file could not be moved aside: then with the
// message of what was wrong with it.
[[nodiscard]] core::Result<StartFiles> read_start_files(const std::string& settings_path,
                                                        core::text::PlatformInputs& random);

}  // namespace peer
