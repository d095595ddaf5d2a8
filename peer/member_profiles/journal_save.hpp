#pragma once
// Saving the member-profile journal whole: the file text goes to a
// temporary file of its own name (process id and a process-wide counter,
// never an existing file), is flushed and then moved over the journal file,
// so the file holds either the old or the new journal.

#include <string>

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

// ".peer-member-profiles-<pid>-<n>.tmp" in the journal's folder.
[[nodiscard]] std::string journal_temporary_path(const std::string& journal_path);

// The caller holds the band-state lock. Messages: "Profielopslagmap
// ontbreekt" (a path without folder), "Profieljournal niet schrijfbaar" (the
// folder cannot be made), "Profieljournallimiet bereikt" (above 2,097,152
// bytes; nothing written), "Profieljournal kon niet tijdelijk worden
// opgeslagen", "Profieljournal kon niet worden opgeslagen" (write or
// flush), "Profieljournal kon niet worden vervangen" (the move). A failed
// save removes its temporary file and leaves the journal file as it was.
[[nodiscard]] core::Result<void> save_journal(const ProfileJournal& journal,
                                              const core::files::FileSteps& steps = core::files::system_file_steps());

}  // namespace peer::member_profiles
