#pragma once
// The one way an action changes an item of the shared store: a commit under
// this device's id with the heads that the caller read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/result.hpp"
#include "core/sync/revision.hpp"

namespace core::actions {

// Commits `value` (none deletes the item) as the item `key` of the
// document's store. Stale `heads` answer "Dit item is gewijzigd. Lees de
// versies opnieuw."; a refused commit leaves the store as it was.
[[nodiscard]] Result<void> commit_item(library::Data& document, std::string_view key, std::optional<json::Value> value,
                                       const sync::RevisionIds& heads, std::uint64_t wall_clock_ms);
// The same for a value that is not null, whose canonical text the caller
// has written already as `value_text`.
[[nodiscard]] Result<void> commit_written_item(library::Data& document, std::string_view key, json::Value value,
                                               std::string_view value_text, const sync::RevisionIds& heads,
                                               std::uint64_t wall_clock_ms);
// The same with the text alone, answering the revision id made: the
// revision reads its value from the text if anything asks for it. A
// revision made ahead of the commit is taken as `sync::commit_text` takes it.
[[nodiscard]] Result<std::string> commit_text_item(library::Data& document, std::string_view key,
                                                   std::string_view value_text, const sync::RevisionIds& heads,
                                                   std::uint64_t wall_clock_ms,
                                                   const sync::Revision* made_ahead = nullptr);

}  // namespace core::actions
