#pragma once
// The title link to the mixer app: the title of each newly chosen song goes
// out as one OSC message in one local datagram. It never fails an action;
// what goes wrong comes back as a warning for the reply.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/live/live_library.hpp"
#include "core/live/title_sender.hpp"
#include "core/records/song.hpp"
#include "core/text/platform_inputs.hpp"

namespace core::actions {

inline constexpr std::size_t max_title_link_chars = 80;

// The OSC 1.0 message "/mixlane/song" ",s" `title`, each string closed by a
// NUL and padded with NULs to a multiple of 4 bytes; the mixer app reads
// exactly this and nothing more.
[[nodiscard]] std::string title_datagram(std::string_view title);

// Sends the event's title unless the link is off (or there is no sender) or
// the event was delivered before; nothing, or the warning text. The event
// counts as delivered only once the sender reports that it went out.
[[nodiscard]] std::optional<std::string> send_title_link(live::TitleLinkState& link, live::TitleSender* sender,
                                                         const live::SelectionEvent& event);

// Sends `song` at once as a snapshot event ("snapshot:" and a new UUID),
// which does not join the selection events.
[[nodiscard]] std::optional<std::string> send_title_snapshot(live::TitleLinkState& link, live::TitleSender* sender,
                                                             text::PlatformInputs& platform, const records::Song& song);

}  // namespace core::actions
