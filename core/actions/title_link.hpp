#pragma once
// The title link to the mixer app: the title of each newly chosen song goes
// out as one OSC message in one local datagram. It never fails an action;
// what goes wrong comes back as a warning for the reply.

#include <optional>
#include <string>

#include "core/actions/live_library.hpp"
#include "core/actions/title_sender.hpp"
#include "core/library/song.hpp"
#include "core/platform_inputs.hpp"

namespace core {

// Sends the event's title unless the link is off (or there is no sender) or
// the event was delivered before; nothing, or the warning text.
[[nodiscard]] std::optional<std::string> send_title_link(TitleLinkState& link, TitleSender* sender,
                                                         const SelectionEvent& event);

// Sends `song` at once as a snapshot event ("snapshot:" and a new UUID),
// which does not join the selection events.
[[nodiscard]] std::optional<std::string> send_title_snapshot(TitleLinkState& link, TitleSender* sender,
                                                             PlatformInputs& platform, const Song& song);

}  // namespace core
