/*
 * Opens an encrypted session on a connected socket and carries whole messages over it. The
 * handshake yields two cipher states, which the session holds along with the socket, a deadline
 * and the frame reader. A value to send is checked, written as canonical text, cut into pieces and
 * sealed frame by frame; receiving runs the other way until the last piece and then parses the
 * text. Both loops check the session's deadline before a frame, not during it, so a frame already
 * begun is bounded by the socket's time-out instead.
 */
#include "network/wire/session.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/text/utf8.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/message_text.hpp"
#include "network/wire/messages.hpp"
#include "network/wire/pieces.hpp"
#include "platform/net/blocking.hpp"

namespace network::wire {
namespace {

using core::fail;

// A frame deadline of the handshake: the socket's time-out, but never past
// the handshake's own limit.
Deadline handshake_frame(Deadline frame, Clock::time_point limit) { return frame ? std::min(*frame, limit) : limit; }

core::Result<void> exchange(int socket, noise::Handshake& handshake, bool initiator) {
  // One limit for both messages, fixed at the start, so that two slow frames cannot add up to more
  // than the handshake may take.
  const auto limit = Clock::now() + handshake_time_limit;
  auto write_own = [&]() -> core::Result<void> {
    auto message = handshake.write_message({});
    if (!message) return fail(messages::pairing_failed);
    return write_frame(socket, *message, handshake_frame(send_deadline(socket), limit));
  };
  auto read_other = [&]() -> core::Result<void> {
    CORE_TRY(Bytes frame, read_frame(socket, handshake_frame(receive_deadline(socket), limit), max_handshake_frame,
                                     messages::key_mismatch));
    if (!handshake.read_message(frame)) return fail(messages::key_mismatch);
    return core::ok();
  };
  // The two ends must take opposite roles. If both began by reading, each would wait for the other
  // until its time ran out.
  if (initiator) {
    CORE_CHECK(write_own());
    return read_other();
  }
  CORE_CHECK(read_other());
  return write_own();
}

// True when the value has a JSON text: finite numbers, UTF-8 texts and keys.
bool writable(const core::json::Value& value) {
  // Goes down into arrays and objects, so one bad text deep inside refuses the whole value before
  // anything is sent.
  switch (value.type()) {
    case core::json::Value::value_t::number_float: return std::isfinite(value.get<double>());
    case core::json::Value::value_t::string: return core::text::utf8::is_valid(value.get_ref<const std::string&>());
    case core::json::Value::value_t::array:
      return std::all_of(value.begin(), value.end(), [](const auto& item) { return writable(item); });
    case core::json::Value::value_t::object:
      for (const auto& [key, item] : value.items())
        if (!core::text::utf8::is_valid(key) || !writable(item)) return false;
      return true;
    // Neither kind has a JSON form; null, booleans and integers fall to the default and always
    // have one.
    case core::json::Value::value_t::binary:
    case core::json::Value::value_t::discarded: return false;
    default: return true;
  }
}

}  // namespace

core::Result<WireSession> open_session(Socket socket, const Key& key, bool initiator, std::string_view label) {
  if (!platform::set_blocking(socket.get(), true)) return fail(messages::blocking_mode);
  // Must come before `exchange`, whose frame deadlines are taken from the socket's time-outs.
  if (!set_socket_timeouts(socket.get(), default_frame_timeout)) return fail(messages::timeout_failed);
  // The handshake mixes the prologue into its hash, so both ends must give the same label or the
  // handshake fails, even with the right key.
  const noise::ByteView prologue(reinterpret_cast<const std::uint8_t*>(label.data()), label.size());
  auto handshake = noise::Handshake::start(initiator, prologue, key);
  if (!handshake) return fail(messages::security_start);
  CORE_CHECK(exchange(socket.get(), *handshake, initiator));
  auto ciphers = handshake->split();
  if (!ciphers) return fail(messages::security_not_ready);
  // The lifetime starts here, so time spent on the handshake does not shorten it.
  return WireSession(std::move(socket), Transport(std::move(*ciphers), initiator), Clock::now() + session_lifetime);
}

core::Result<void> set_timeouts(int socket, std::uint32_t seconds) {
  // Widened before multiplying: 4,294,968 seconds make 4,294,968,000 ms, which no longer fits 32
  // bits.
  if (!set_socket_timeouts(socket, std::chrono::milliseconds(std::uint64_t{seconds} * 1000)))
    return fail(messages::tunnel_start);
  return core::ok();
}

core::Result<void> check_deadline(Clock::time_point deadline, Clock::time_point now) {
  if (now > deadline) return fail(messages::too_late);
  return core::ok();
}

core::Result<void> send_text(WireSession& session, std::string_view text) {
  return send_pieces(session, {text});
}

core::Result<void> send_pieces(WireSession& session, std::vector<std::string_view> pieces) {
  // Size errors come out here, before any frame is written, so such a refusal leaves the session
  // usable.
  CORE_TRY(OutgoingMessage message, OutgoingMessage::of(std::move(pieces)));
  // Every byte of the room is sealed over before it is sent.
  const auto room = std::make_unique_for_overwrite<std::uint8_t[]>(message.body_room());
  while (!message.done()) {
    CORE_CHECK(check_deadline(session.deadline()));
    // Sealing uses up a counter value. If the write below then fails, the other end never opens
    // that body and the two counters differ, so the message cannot simply be retried.
    CORE_TRY(ByteView body, message.next(session.transport(), {room.get(), message.body_room()}));
    CORE_CHECK(write_frame(session.socket(), body, FrameTime::send_timeout(session.socket())));
  }
  return core::ok();
}

core::Result<ReceivedText> receive_text(WireSession& session) {
  IncomingMessage message;
  for (;;) {
    CORE_CHECK(check_deadline(session.deadline()));
    // Begins anew for each frame and covers both its length and its body.
    auto time = FrameTime::receive_timeout(session.socket());
    CORE_TRY(std::size_t length,
             session.reader().read_length(session.socket(), time, max_frame_body, messages::not_authentic));
    // The spans point into `message` and are filled in wire order: flag, data, tag. They must be
    // filled before `open`, and another call to `room` makes them invalid.
    const BodyRoom room = message.room(length);
    CORE_CHECK(session.reader().read_body(session.socket(), {room.flag, room.data, room.tag}, time));
    CORE_TRY(bool last, message.open(session.transport()));
    if (last) return message.take_text();
  }
}

core::Result<void> send_value(WireSession& session, const core::json::Value& value) {
  if (!writable(value)) return fail(messages::data_invalid);
  // The canonical text lives until `send_text` returns, which is as long as the views in the
  // message need it.
  return send_text(session, core::json::canonical_text(value));
}

core::Result<core::json::Value> receive_value(WireSession& session) {
  CORE_TRY(const ReceivedText text, receive_text(session));
  return read_value(text);
}

}  // namespace network::wire
