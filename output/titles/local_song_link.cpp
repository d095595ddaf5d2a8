/*
 * Advances the title link by one step per call. update_link settles the closed, songless and
 * refused cases itself and leaves the rest to exchange, which reads waiting acknowledgements, lets
 * a stale link lapse and then sends if the payload changed or a second has passed. Reading comes
 * before sending, so an acknowledgement that has just arrived already decides whether this step's
 * datagram carries the display text. All memory between steps is in the LocalSongLink; clearing
 * its last_payload forces the next send.
 */
#include "output/titles/local_song_link.hpp"

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/text/utf8.hpp"
#include "output/codec/osc_codec.hpp"
#include "output/routes/messages.hpp"

namespace output::local_song {
namespace {

namespace msg = messages;
using core::json::Value;

Value quiet_status(bool enabled, std::string_view state) {
  return {{"connected", false}, {"enabled", enabled}, {"state", std::string(state)}};
}

// Leaves `linked` and the socket alone; callers that want those changed do it themselves.
void forget(LocalSongLink& link) {
  link.last_payload.reset();
  link.acknowledged_title.reset();
}

enum class Ack { none, current, other_protocol };

// What one datagram says about `title`.
Ack read_ack(const LocalSongLink& link, const Datagram& datagram, const std::string& title) {
  if (!is_loopback_ipv4(datagram.address) || datagram.port != link.port) return Ack::none;
  // A full buffer of 16,385 bytes may hold only the start of a longer datagram, so 16,384 is the
  // largest size considered.
  if (datagram.bytes.size() >= ack_buffer_bytes) return Ack::none;  // possibly cut off
  const auto ack = core::json::read(datagram.bytes, ack_buffer_bytes);
  if (!ack || !ack->is_object()) return Ack::none;
  // The title must match as well, so a late answer about the previous song does not confirm the
  // new one.
  const auto* protocol = core::json::text_member(*ack, "protocol");
  const auto* acked = core::json::text_member(*ack, "title");
  if (protocol == nullptr || *protocol != ack_protocol || acked == nullptr || *acked != title) return Ack::none;
  // A missing display_protocol, or one of another kind, counts as other_protocol; the kind is
  // checked before the value is converted.
  const auto version = ack->find("display_protocol");
  const bool current = version != ack->end() &&
                       core::json::number_kind(*version) == core::json::NumberKind::unsigned_integer &&
                       version->get<std::uint64_t>() == display_protocol;
  return current ? Ack::current : Ack::other_protocol;
}

// Reads what waits on the socket; the step's error, if an acknowledgement
// spoke another display protocol.
std::optional<std::string> read_acks(LocalSongLink& link, const std::string& title, Clock::time_point now) {
  // The bound keeps a busy sender from holding the step; what is left waits for the next one.
  for (std::size_t i = 0; i < max_acks_per_step; ++i) {
    auto datagram = link.socket->receive(ack_buffer_bytes);
    if (!datagram) return std::nullopt;
    const Ack ack = read_ack(link, *datagram, title);
    if (ack == Ack::none) continue;
    // exchange returns this error before its send, so nothing goes out in this step. With
    // last_payload forgotten, the next one sends again, without the display text.
    if (ack == Ack::other_protocol) {
      link.linked = false;
      forget(link);
      return std::string(msg::update_mixer);
    }
    link.acknowledged_title = title;
    link.acknowledged_at = now;
    if (!link.linked) {
      link.linked = true;
      link.last_payload.reset();  // the title goes out again now, with the display text
    }
  }
  return std::nullopt;
}

// The socket is kept only once it is also non-blocking; after a failure link.socket stays empty
// and the next exchange tries again.
std::optional<std::string> open_socket(LocalSongLink& link) {
  auto socket = bind_loopback_udp(loopback_ipv4, 0);
  if (!socket || !socket->make_nonblocking()) return std::string(msg::title_link_not_started);
  link.socket = std::move(socket).value();
  return std::nullopt;
}

std::optional<std::string> send(LocalSongLink& link, const std::string& title, const Value& display,
                                const std::string& payload, Clock::time_point now) {
  core::presets::Osc osc{"", "/divadi/song", core::presets::OscValue{title}, {}};
  if (link.linked) osc.extra.push_back(core::presets::OscValue{core::json::canonical_text(display)});
  auto datagram = codec::encode_osc(osc);
  if (!datagram) return datagram.error().message;
  if (datagram->size() > max_title_datagram_bytes) return std::string(msg::title_datagram_too_large);
  if (!link.socket->send_to_loopback(link.port, *datagram)) return std::string(msg::title_not_shared);
  // Recorded only after a successful send, so a failed one does not delay the next attempt by a
  // second.
  link.last_payload = payload;
  link.sent_at = now;
  return std::nullopt;
}

std::optional<std::string> exchange(LocalSongLink& link, const std::string& title, const Value& display,
                                    Clock::time_point now) {
  // The display counts in the comparison even while unlinked, so a change in it alone sends the
  // title again.
  const std::string payload = core::json::canonical_text(Value::array({title, display}));
  if (!link.socket)
    if (auto failed = open_socket(link)) return failed;
  if (auto failed = read_acks(link, title, now)) return failed;
  // After a spell without a song acknowledged_title is empty, so the link lapses here at once.
  // After a change of title it holds the old one, and the new title goes out with its display text
  // until 4 s have passed since the last acknowledgement.
  if (link.linked && (!link.acknowledged_title || now - link.acknowledged_at >= ack_lifetime)) {
    link.linked = false;
    link.last_payload.reset();
  }
  // An unchanged payload sent at 0 ms is held back at 800 ms and repeated at 1000 ms.
  if (link.last_payload == payload && now - link.sent_at < repeat_after) return std::nullopt;
  return send(link, title, display, payload, now);
}

}  // namespace

Value update_link(LocalSongLink& link, bool enabled, const std::optional<std::string>& title, const Value& display,
                  Clock::time_point now) {
  if (!enabled || link.port == 0) {
    link.socket.reset();
    forget(link);
    link.linked = false;
    return quiet_status(enabled, enabled ? "test_disabled" : "off");
  }
  if (!title) {
    forget(link);
    return quiet_status(true, "no_song");
  }
  // Refused before exchange, so nothing is read or sent and the link keeps its state.
  if (!core::text::valid_text(*title, 1, max_title_chars)) {
    Value refused = quiet_status(true, "error");
    refused["error"] = std::string(msg::title_too_long);
    return refused;
  }
  const auto error = exchange(link, *title, display, now);
  // Judged after exchange, so an acknowledgement read in this step counts. A failed send can give
  // "connected" true beside the state "error".
  const bool connected = link.acknowledged_title == *title && now - link.acknowledged_at < ack_lifetime;
  return {{"connected", connected},
          {"enabled", true},
          {"error", core::json::text_or_null(error)},
          {"state", error       ? "error"
                    : connected ? "connected"
                                : "waiting"}};
}

}  // namespace output::local_song
