#pragma once
// `WireSession`: one TCP connection after a Noise_NNpsk0 handshake, carrying
// JSON messages of up to 7 MiB as encrypted frames. A session is short: every
// frame must begin within 15 s of the handshake's end, and each frame read or
// write must be done within the socket's time-out (2 s unless the use sets
// another), counted from the frame's start.
//
// Thread rule: a session belongs to the thread that opened it. After a failed
// send or receive the two ends no longer agree; drop the session.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/wire/frame_io.hpp"
#include "network/wire/read_ahead.hpp"
#include "network/wire/received_text.hpp"
#include "network/wire/socket.hpp"
#include "network/wire/transport.hpp"

namespace network::wire {

using Key = noise::Key;

class WireSession {
 public:
  WireSession(Socket socket, Transport transport, Clock::time_point deadline)
      : socket_(std::move(socket)),
        transport_(std::move(transport)),
        deadline_(deadline),
        reader_(std::make_unique<FrameReader>()) {}

  [[nodiscard]] int socket() const { return socket_.get(); }
  [[nodiscard]] Clock::time_point deadline() const { return deadline_; }
  [[nodiscard]] Transport& transport() { return transport_; }
  // Every frame the session receives is read through it: it keeps the bytes
  // it read ahead of the frame it was asked for.
  [[nodiscard]] FrameReader& reader() { return *reader_; }
  // Hands the socket over (the tunnel takes it, and the reader with the
  // bytes it read ahead); the session is spent.
  [[nodiscard]] Socket take_socket() { return std::move(socket_); }
  [[nodiscard]] std::unique_ptr<FrameReader> take_reader() { return std::move(reader_); }

 private:
  Socket socket_;
  Transport transport_;
  Clock::time_point deadline_;
  std::unique_ptr<FrameReader> reader_;
};

// Takes over a connected TCP socket and runs the handshake: `initiator`
// writes the first message; `label` is the use's prologue (wire/labels.hpp).
// On failure the socket is closed and the channel's message returned.
[[nodiscard]] core::Result<WireSession> open_session(Socket socket, const Key& key, bool initiator,
                                                     std::string_view label);

// Sets the receive and then the send time-out of a session's socket to whole
// seconds: "Tunnel kon niet starten" when the socket refuses.
[[nodiscard]] core::Result<void> set_timeouts(int socket, std::uint32_t seconds);

// "Synchronisatie duurde te lang" once `now` is later than `deadline`; a
// frame begun exactly at the deadline still goes.
[[nodiscard]] core::Result<void> check_deadline(Clock::time_point deadline, Clock::time_point now = Clock::now());

[[nodiscard]] core::Result<void> send_value(WireSession& session, const core::json::Value& value);
[[nodiscard]] core::Result<core::json::Value> receive_value(WireSession& session);

// One message whose compact JSON text the caller has written (the typed
// send), and the collected text of one message (the typed receive).
[[nodiscard]] core::Result<void> send_text(WireSession& session, std::string_view text);
// The same for the text that `pieces` make when joined, sent without
// joining them (OutgoingMessage::of).
[[nodiscard]] core::Result<void> send_pieces(WireSession& session, std::vector<std::string_view> pieces);
[[nodiscard]] core::Result<ReceivedText> receive_text(WireSession& session);

}  // namespace network::wire
