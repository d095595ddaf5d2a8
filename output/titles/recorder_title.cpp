/*
 * Sends two kinds of repeated announcement over loopback UDP: the title record inside an OSC
 * message, and the source choice as plain JSON. Both pass nothing_to_send first, then get a socket
 * through open_socket if they have none, and call sent only once the datagram has gone out. A
 * failure on the way leaves last_text and sent_at untouched, which is what makes the next call try
 * again.
 */
#include "output/titles/recorder_title.hpp"

#include "core/json/canonical.hpp"
#include "output/codec/osc_codec.hpp"
#include "output/samples/recorder_exchange.hpp"

namespace output::recorder_song {
namespace {

using core::json::Value;

constexpr auto repeat_after = std::chrono::seconds(1);

// True when the sender has nothing to do: closed for want of a value or a
// port, or the same text went out less than a second ago.
bool nothing_to_send(RecorderTitleSender& sender, const std::optional<Value>& value, const std::string& text,
                     Clock::time_point now) {
  // Forgetting the text makes a value that returns go out at once, even the same one within a
  // second.
  if (!value || sender.port == 0) {
    sender.socket.reset();
    sender.last_text.reset();
    return true;
  }
  return sender.last_text == text && now - sender.sent_at < repeat_after;
}

bool open_socket(RecorderTitleSender& sender) {
  if (sender.socket) return true;
  auto socket = bind_loopback_udp(loopback_ipv4, 0);
  if (!socket) return false;
  sender.socket = std::move(socket).value();
  return true;
}

void sent(RecorderTitleSender& sender, std::string text, Clock::time_point now) {
  sender.last_text = std::move(text);
  sender.sent_at = now;
}

}  // namespace

core::Result<std::string> title_datagram(const std::string& text) {
  return codec::encode_osc(core::presets::Osc{"", "/divadi/recorder", core::presets::OscValue{text}, {}});
}

void send_title(RecorderTitleSender& sender, const std::optional<Value>& record, Clock::time_point now) {
  const std::string text = record ? core::json::canonical_text(*record) : std::string();
  if (nothing_to_send(sender, record, text, now) || !open_socket(sender)) return;
  const auto datagram = title_datagram(text);
  if (!datagram || !sender.socket->send_to_loopback(sender.port, *datagram)) return;
  sent(sender, text, now);
}

void send_source(RecorderTitleSender& sender, const std::optional<Value>& choice, Clock::time_point now,
                 core::text::PlatformInputs& inputs) {
  // The compared text leaves out the id; with a fresh id in it no two texts would match and every
  // call would send.
  const std::string text = choice ? core::json::canonical_text(*choice) : std::string();
  if (nothing_to_send(sender, choice, text, now)) return;
  if (!sender.socket) {
    if (!open_socket(sender)) return;
    (void)sender.socket->make_nonblocking();  // receives never wait anyway
  }
  const Value announcement = {{"action", "source"},
                              {"id", core::text::random_uuid_text(inputs)},
                              {"protocol", std::string(samples::sample_protocol)},
                              {"source", *choice}};
  const std::string datagram = core::json::canonical_text(announcement);
  if (datagram.size() > max_announcement_bytes) return;
  // The condition does the reading: it stops at the first empty receive or after four replies, so
  // old replies cannot hold up the send.
  for (std::size_t i = 0; i < drained_replies && sender.socket->receive(drain_buffer_bytes); ++i) {
  }
  if (!sender.socket->send_to_loopback(sender.port, datagram)) return;
  sent(sender, text, now);
}

}  // namespace output::recorder_song
