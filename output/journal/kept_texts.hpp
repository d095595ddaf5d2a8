#pragma once
// The text each job had when a journal was last written, so that the next
// save writes anew only the jobs that changed: at 64 jobs near the size
// limit, forming every job's text again costs about as much as the disk.
//
// Copies of a journal share one record (every change is made on a copy
// that then becomes live), guarded by its own lock. A text is kept together
// with the job it was made from and used only for an equal job, so the
// bytes written are always those a fresh text would give, whoever changed
// the job and however.

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "core/result.hpp"

namespace output::journal {

struct Journal;

class KeptJobTexts {
 public:
  // The journal's whole text as pieces, one after the other, and their
  // total size.
  using Write = std::function<core::Result<void>(std::span<const std::string_view> pieces, std::size_t size)>;

  KeptJobTexts();

  // Brings the kept texts up to `journal` and runs `write` with its text,
  // the record locked meanwhile. "Verzendregistratie ongeldig" when a
  // changed job holds a text that is not UTF-8; `write` does not run then.
  [[nodiscard]] core::Result<void> write(const Journal& journal, const Write& write) const;

  // Kept texts are no part of a journal's value.
  bool operator==(const KeptJobTexts&) const { return true; }

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace output::journal
