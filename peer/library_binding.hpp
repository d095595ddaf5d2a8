#pragma once
// The library's band binding (the MIDI role binding of the library
// document) as the peer service reaches it. The app implements it over its
// live library; each call takes the library lock for itself, so a caller
// holding the band-state lock keeps the lock order.

#include <optional>

#include "core/records/cue_records.hpp"
#include "core/result.hpp"

namespace peer {

class LibraryBinding {
 public:
  virtual ~LibraryBinding() = default;

  // A copy of the document's binding, or "Herstart de bandapp" when the
  // library lock is poisoned.
  [[nodiscard]] virtual core::Result<std::optional<core::records::CueBinding>> cue_binding() = 0;
  // Puts `binding` (none removes it) in place and saves the library; the
  // library's own messages when it refuses or cannot save.
  [[nodiscard]] virtual core::Result<void> set_cue_binding(std::optional<core::records::CueBinding> binding) = 0;
};

}  // namespace peer
