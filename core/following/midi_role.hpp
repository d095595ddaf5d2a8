#pragma once
// The MIDI role: the one device of the band that may send cues to the gear.
// Its record is the first holder and every hand-over since; devices that
// meet merge their records, and only the holder hands the role on.

#include <string>
#include <string_view>

#include "core/records/cue_records.hpp"
#include "core/library/document.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/result.hpp"

namespace core::following {

// The receiver of the last hand-over, or the root when there is none.
[[nodiscard]] const std::string& midi_role_holder(const records::Ownership& ownership);

// The record with the longer history when one history continues the other
// (the local one when they are equal); otherwise the local record marked as
// a conflict, which no merge clears again. A received record that fails the
// ownership check takes no part: the local record comes back unchanged.
// Never fails.
[[nodiscard]] records::Ownership merge_midi_ownership(const records::Ownership& local,
                                                      const records::Ownership& received);

// Hands the role from this device to `receiver`. The giver is always this
// device's own id (the document's `actor`), never one named by a request or
// a peer, so a device can only give away a role it holds. "Alleen het
// huidige MIDI-apparaat kan de rol overdragen" while in conflict or when
// another device holds the role; the ownership check's message when the new
// record breaks its rules (a full history, a receiver that is no UUID or the
// holder itself).
[[nodiscard]] Result<records::Ownership> transfer_midi_role(const records::Ownership& current,
                                                            const library::Data& this_device, std::string_view receiver,
                                                            text::PlatformInputs& platform);
// The same for a caller that holds only this device's id (the `actor`).
[[nodiscard]] Result<records::Ownership> transfer_midi_role(const records::Ownership& current, std::string_view giver,
                                                            std::string_view receiver, text::PlatformInputs& platform);

}  // namespace core::following
