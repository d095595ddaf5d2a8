#pragma once
// The library as the peer service reaches it: the library document's band
// binding (its MIDI role binding), what the status shows of the document,
// and its state view. The app implements it over its live library; each
// call takes the library lock for itself, so a caller holding the
// band-state lock keeps the lock order.

#include <optional>
#include <string>

#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/records/cue_records.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"

namespace peer {

// What the peer status shows of the library document, read under one hold
// of its lock.
struct LibraryFacts {
  std::string id;    // the document's actor: this device's id
  std::string name;  // the identity's display name; may be empty
  std::string digest;
  core::show::ShowPosition position;
  std::string sample_route = "usb";  // the text "route" of the sample status, else "usb"
};

class LibraryBinding {
 public:
  virtual ~LibraryBinding() = default;

  // A copy of the document's binding, or "Herstart de bandapp" when the
  // library lock is poisoned.
  [[nodiscard]] virtual core::Result<std::optional<core::records::CueBinding>> cue_binding() = 0;
  // Puts `binding` (none removes it) in place and saves the library; the
  // library's own messages when it refuses or cannot save.
  [[nodiscard]] virtual core::Result<void> set_cue_binding(std::optional<core::records::CueBinding> binding) = 0;
  // "Herstart de bandapp" when the library lock is poisoned.
  [[nodiscard]] virtual core::Result<LibraryFacts> library_facts() = 0;
  // The library's state view with `status` as its member "network", whose
  // "digest" and "position" are set anew from the same locked document.
  [[nodiscard]] virtual core::Result<core::json::ObjectPieces> state_view_with(core::json::Value status) = 0;
};

}  // namespace peer
