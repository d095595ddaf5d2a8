#pragma once
// Keeping the current sample-source choice: only a newer choice replaces the
// stored one, and the file is replaced through a temporary file while the
// file before it becomes the previous copy.

#include <cstdint>
#include <optional>
#include <string>

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"
#include "network/sample_choice/choice.hpp"

namespace network::sample_choice {

enum class Stored { stored, unchanged };

// True when `a` is newer than `b` (both of one scope): the newer stamp, and
// under equal stamps the larger revision.
[[nodiscard]] bool newer_choice(const Choice& a, const Choice& b);

// The revision of a new own choice: `now_ms` (wall clock), at least one above
// the stored revision, never above 2^53 - 1. At that ceiling a choice under
// the same stamp no longer wins, but any newer stamp still does, so a stored
// maximum cannot block the band's next choices.
[[nodiscard]] std::uint64_t next_revision(std::uint64_t now_ms, const std::optional<Choice>& stored);

// The temporary file and the previous copy beside `path`.
[[nodiscard]] std::string previous_path(const std::string& path);

// Stores `choice` when it is valid and the store holds no choice of its
// scope that is as new. The temporary file is flushed before any rename and
// the folder after the last one. "Samplekeuze niet opgeslagen" when the
// folder, the temporary file or moving the file aside fails; "Samplekeuze
// niet opgeslagen; vorige keuze behouden" when the new file cannot be put in
// place (the file moved aside is put back). The store's choice changes only
// on "stored".
[[nodiscard]] core::Result<Stored> save_choice_file(
    SampleChoiceStore& store, Choice choice, const core::files::FileSteps& steps = core::files::system_file_steps());

}  // namespace network::sample_choice
