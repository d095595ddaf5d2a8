#pragma once
// RTP-MIDI sessions on real sockets: the thin adapter around
// `SessionEngine`. It owns the session's two ports, feeds the engine what
// arrives and sends what the engine gives back. Every wait is a 5 ms
// sleep; no socket call ever blocks.
//
// Thread rule: sessions and the table live on the output worker thread and
// take no lock.

#include <functional>
#include <map>
#include <span>

#include "core/result.hpp"
#include "output/rtpmidi/session_engine.hpp"
#include "platform/net/socket.hpp"

namespace output::rtpmidi {

// One open session. Dropping it ends the session: "BY" to the peer's
// control and data ports, then both sockets close.
class RtpMidiSession {
 public:
  RtpMidiSession(SessionEngine engine, platform::Socket control, platform::Socket data);
  RtpMidiSession(RtpMidiSession&&) noexcept = default;
  RtpMidiSession& operator=(RtpMidiSession&&) = delete;
  ~RtpMidiSession();

  SessionEngine engine;
  platform::Socket control;
  platform::Socket data;

  [[nodiscard]] const platform::Socket& socket(Port port) const { return port == Port::control ? control : data; }
};

// By peer control address: IPv4 address as a big-endian number, then port.
using RtpMidiTable = std::map<Endpoint, RtpMidiSession>;

// Asked during every wait of the set-up; false stops it with "MIDI-verbinding
// geannuleerd".
using StillCurrent = std::function<bool()>;

// Invitation of both ports, then the first clock exchange. A session that
// failed after both ports accepted is ended ("BY" to both); before that only
// its sockets close.
[[nodiscard]] core::Result<RtpMidiSession> open_session(Endpoint peer, Identity identity,
                                                        const StillCurrent& still_current);
[[nodiscard]] RtpMidiSession* find_session(RtpMidiTable& table, Endpoint peer);
// Reads what waits on both ports (at most 64 datagrams each), answers clock
// requests, and starts a new clock exchange when one is due.
[[nodiscard]] core::Result<void> service_session(RtpMidiSession& session);
[[nodiscard]] core::Result<void> start_clock_sync(RtpMidiSession& session);
// A service pass, then one data packet; the sequence moves only when it went out.
[[nodiscard]] core::Result<void> send_midi(RtpMidiSession& session, std::span<const std::uint8_t> bytes);
void end_session(RtpMidiSession&& session);
// Ends every session of the table, in key order.
void end_all_sessions(RtpMidiTable& table);

}  // namespace output::rtpmidi
