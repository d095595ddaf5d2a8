#pragma once
// output-journal.json beside output.json: loading once at start, saving
// whole, and the one way the live journal changes: on a copy that is saved
// before it replaces the live one, so the live journal never holds what the
// file does not.

#include <optional>
#include <string>

#include "core/result.hpp"
#include "output/journal/journal.hpp"

namespace output::journal {

// `config_path` (output.json) with its file name replaced by
// "output-journal.json".
[[nodiscard]] std::string journal_path(const std::string& config_path);

// None when there is no file. "Verzendregistratie niet leesbaar" when
// the file cannot be examined or read, "Verzendregistratie te groot" above
// 2 MiB (known before it is read whole), "Verzendregistratie beschadigd;
// uitvoer blijft uit" for a reading rule, "Verzendregistratie ongeldig;
// uitvoer blijft uit" for a validity rule. Loading never writes.
[[nodiscard]] core::Result<std::optional<Journal>> load(const std::string& path);

// Writes the journal through output-journal.tmp, flushed, renamed over the
// file and the folder flushed; only jobs that changed since the last save
// get a new text (kept_texts.hpp). The text is made and measured first, so an
// oversized journal ("Verzendregistratie vol; uitvoer geblokkeerd") never
// touches the file; "Opslagmap ontbreekt" / "Opslagmap niet bereikbaar" for
// the folder, "Verzendregistratie niet opgeslagen; niets versturen" when a
// file step fails, leaving the old file whole.
[[nodiscard]] core::Result<void> save(const Journal& journal, const std::string& path);

// Copies `live`, lets `change` (Journal& -> Result<void>) work on the copy,
// saves the copy and only then makes it live. Any failure leaves `live` as
// it was and is the answer.
template <class Change>
[[nodiscard]] core::Result<void> change_journal(Journal& live, const std::string& path, Change&& change) {
  Journal copy = live;
  CORE_CHECK(change(copy));
  CORE_CHECK(save(copy, path));
  live = std::move(copy);
  return core::ok();
}

}  // namespace output::journal
