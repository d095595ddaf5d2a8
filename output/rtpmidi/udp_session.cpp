/*
 * Drives a `SessionEngine` over two real sockets, from invitation to goodbye. `open_session` binds
 * the ports, invites control and then data, starts the session clock and waits for the first clock
 * answer. From then on the owner must call `service_session` regularly, directly or through
 * `send_midi`, because that is where peer requests are answered and expiry is noticed. The engine
 * decides what to send, and its state moves on only after a send succeeded. Destroying the session
 * object is what says goodbye to the peer.
 */
#include "output/rtpmidi/udp_session.hpp"

#include <array>
#include <thread>

#include "output/rtpmidi/messages.hpp"
#include "output/rtpmidi/udp_io.hpp"

namespace output::rtpmidi {
namespace {

constexpr auto step = std::chrono::milliseconds(5);
constexpr std::size_t invitation_buffer = 1024;
constexpr std::size_t service_buffer = 8192;
constexpr int datagrams_per_pass = 64;

namespace msg = messages;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

bool send(const RtpMidiSession& s, const Outgoing& out) {
  return send_datagram(s.socket(out.port), s.engine.address(out.port), out.bytes);
}

// The wait between two looks at a session's sockets: up to one 5 ms step,
// ended early by a datagram (the peer answers within a fraction of a
// millisecond), but early at most once a step, so that a flood of datagrams
// is looked at no more than twice a step.
class StepWait {
 public:
  // Example: a wait begun at 0 ms is ended by a datagram at 1 ms, which sets the mark to 5 ms. The
  // next wait sleeps until 5 ms whatever arrives, and the one after that may end early again.
  void wait(std::initializer_list<const platform::Socket*> sockets) {
    const auto now = Clock::now();
    if (now < no_early_end_before_) {
      std::this_thread::sleep_until(no_early_end_before_);
      return;
    }
    if (wait_readable(sockets, now + step)) no_early_end_before_ = now + step;
  }

 private:
  Clock::time_point no_early_end_before_{};
};

// One port's invitation: at most two datagrams looked at per 5 ms step.
core::Result<void> invite(SessionEngine& engine, Port port, const platform::Socket& socket,
                          const StillCurrent& still_current) {
  std::array<std::uint8_t, invitation_buffer> buffer{};
  StepWait pause;
  for (;;) {
    CORE_TRY(const auto due, engine.invitation_due(port, Clock::now()));
    // Asked before the send, so that a cancelled set-up sends no further invitation.
    if (!still_current()) return refuse(msg::cancelled);
    if (due && !send_datagram(socket, engine.address(port), due->bytes)) return refuse(msg::link_broken);
    const auto got = receive_datagram(socket, buffer);
    if (!got) return refuse(msg::unreachable);
    if (*got) {
      // False means no acceptance yet and the loop goes on; a failure from the engine leaves
      // `invite` here.
      CORE_TRY(const bool accepted,
               engine.on_invitation_reply(port, (*got)->from, std::span(buffer.data(), (*got)->size)));
      if (accepted) return core::ok();
    }
    pause.wait({&socket});
  }
}

// On failure the caller drops the session, and its destructor sends the goodbyes.
core::Result<void> await_first_sync(RtpMidiSession& session, const StillCurrent& still_current) {
  const auto began = Clock::now();
  StepWait pause;
  while (!session.engine.synchronised()) {
    if (Clock::now() - began >= first_sync_limit) return refuse(msg::sync_unconfirmed);
    if (!still_current()) return refuse(msg::cancelled);
    CORE_CHECK(service_session(session));
    // Tested again because the pass just made may have read the answer; waiting then would only
    // add delay.
    if (!session.engine.synchronised()) pause.wait({&session.control, &session.data});
  }
  return core::ok();
}

}  // namespace

RtpMidiSession::RtpMidiSession(SessionEngine e, platform::Socket c, platform::Socket d)
    : engine(e), control(std::move(c)), data(std::move(d)) {}

// The body runs before the members are destroyed, so both sockets are still open for the two
// packets.
RtpMidiSession::~RtpMidiSession() {
  if (!control.valid()) return;  // moved from
  // Send errors are ignored: the session ends either way.
  for (const auto port : {Port::control, Port::data}) (void)send(*this, engine.bye(port));
}

core::Result<RtpMidiSession> open_session(Endpoint peer, Identity identity, const StillCurrent& still_current) {
  CORE_TRY(const auto local, local_address_towards(peer));
  CORE_TRY(auto sockets, bind_port_pair(local));
  // The data port is the control port plus one, which 65535 does not have. The engine requires
  // this, so the test stands before its construction.
  if (peer.port == 65535) return refuse(msg::port_too_high);
  SessionEngine engine(peer, identity);
  CORE_CHECK(invite(engine, Port::control, sockets.first, still_current));
  CORE_CHECK(invite(engine, Port::data, sockets.second, still_current));
  // Must come before the next line, which copies the engine into the session; a later call on this
  // local engine would not reach the copy.
  engine.begin(Clock::now());
  // From here on an early return runs the session's destructor and so sends "BY"; the returns
  // above only close the sockets.
  RtpMidiSession session(engine, std::move(sockets.first), std::move(sockets.second));
  CORE_CHECK(start_clock_sync(session));
  CORE_CHECK(await_first_sync(session, still_current));
  return session;
}

RtpMidiSession* find_session(RtpMidiTable& table, Endpoint peer) {
  const auto it = table.find(peer);
  return it == table.end() ? nullptr : &it->second;
}

// The limit per port keeps a flood on control from starving data or holding up the caller; what is
// left waits for the next pass.
core::Result<void> service_session(RtpMidiSession& session) {
  std::array<std::uint8_t, service_buffer> buffer{};
  for (const auto port : {Port::control, Port::data}) {
    for (int i = 0; i < datagrams_per_pass; ++i) {
      const auto got = receive_datagram(session.socket(port), buffer);
      if (!got) return refuse(msg::interrupted);
      if (!*got) break;
      const auto answer =
          session.engine.on_datagram(port, (*got)->from, std::span(buffer.data(), (*got)->size), Clock::now());
      if (answer && !send(session, *answer)) return refuse(msg::link_broken);
    }
  }
  // Judged after reading, so that a clock packet already waiting in the socket counts before the
  // session is called expired.
  CORE_TRY(const bool due, session.engine.clock_request_due(Clock::now()));
  return due ? start_clock_sync(session) : core::ok();
}

// One `now` serves both the packet's time stamp and the engine's record of the request, so the two
// agree.
core::Result<void> start_clock_sync(RtpMidiSession& session) {
  const auto now = Clock::now();
  const auto request = session.engine.clock_request(now);
  if (!send(session, request)) return refuse(msg::link_broken);
  session.engine.clock_request_sent(request, now);
  return core::ok();
}

// The service pass comes first, so an expired or broken session is reported instead of sending
// MIDI into it.
core::Result<void> send_midi(RtpMidiSession& session, std::span<const std::uint8_t> bytes) {
  CORE_CHECK(service_session(session));
  CORE_TRY(const auto packet, session.engine.midi(bytes, Clock::now()));
  if (!send(session, packet)) return refuse(msg::link_broken);
  session.engine.midi_sent();
  return core::ok();
}

// The parameter is only a reference; moving it into a local makes the destructor run at the
// closing brace. The source is left without sockets and stays silent when it is destroyed.
void end_session(RtpMidiSession&& session) { RtpMidiSession ended(std::move(session)); }

// Each entry leaves the map before its session ends, so every round shortens the table and the
// loop finishes.
void end_all_sessions(RtpMidiTable& table) {
  while (!table.empty()) end_session(std::move(table.extract(table.begin()).mapped()));
}

}  // namespace output::rtpmidi
