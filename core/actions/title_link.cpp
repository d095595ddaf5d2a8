/*
 * Builds the OSC datagram and passes it to the sender, using the link's set of delivered event ids
 * to decide whether an event still has to go out. Snapshots take the same path under a fresh id,
 * so choosing the same song again is not held back.
 */
#include "core/actions/title_link.hpp"

#include "core/actions/messages.hpp"
#include "core/text/utf8.hpp"

namespace core::actions {
namespace {

void append_osc_string(std::string& out, std::string_view text) {
  out += text;
  // Adds one to four NULs: the 13 bytes of "/mixlane/song" get 3 and make 16, while a title of 4
  // bytes gets 4 and makes 8, because a closing NUL is needed even when the length already fits.
  out.append(4 - text.size() % 4, '\0');
}

}  // namespace

std::string title_datagram(std::string_view title) {
  std::string datagram;
  append_osc_string(datagram, "/mixlane/song");
  append_osc_string(datagram, ",s");
  append_osc_string(datagram, title);
  return datagram;
}

std::optional<std::string> send_title_link(live::TitleLinkState& link, live::TitleSender* sender,
                                           const live::SelectionEvent& event) {
  if (!link.enabled || sender == nullptr) return std::nullopt;
  if (link.delivered.contains(event.event_id)) return std::nullopt;
  if (event.event_id.empty() || !text::valid_text(event.title, 1, max_title_link_chars))
    return std::string(messages::song_message_invalid);
  // Returning here leaves the id out of `delivered`, so the same event can be tried again.
  if (auto warning = sender->send(title_datagram(event.title))) return warning;
  link.delivered.insert(event.event_id);
  return std::nullopt;
}

std::optional<std::string> send_title_snapshot(live::TitleLinkState& link, live::TitleSender* sender,
                                               text::PlatformInputs& platform, const records::Song& song) {
  const live::SelectionEvent event{"snapshot:" + text::random_uuid_text(platform), song.id, song.title};
  return send_title_link(link, sender, event);
}

}  // namespace core::actions
