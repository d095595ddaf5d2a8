/*
 * Keeps the protocol state of one session on the inviting side and does no input or output itself:
 * methods take received bytes and the current time and hand back packets to send. The caller
 * invites each port through invitation_due and on_invitation_reply, calls begin, then keeps the
 * clock exchange going with clock_request, clock_request_sent and on_datagram. The peer's SSRC,
 * learnt from an accepted reply, decides which later datagrams count.
 */
#include "output/rtpmidi/session_engine.hpp"

#include "output/rtpmidi/messages.hpp"

namespace output::rtpmidi {
namespace {

namespace msg = messages;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

template <std::size_t N>
Outgoing out(Port port, const std::array<std::uint8_t, N>& bytes) {
  return {port, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

bool is(const Command& c, const char* letters) { return c.letters[0] == letters[0] && c.letters[1] == letters[1]; }

}  // namespace

SessionEngine::SessionEngine(Endpoint peer, Identity identity)
    : peer_(peer), id_(identity), sequence_(identity.first_sequence) {}

Endpoint SessionEngine::address(Port port) const {
  // With a peer port of 5004, control goes to 5004 and data to 5005.
  return {peer_.address, static_cast<std::uint16_t>(peer_.port + (port == Port::data ? 1 : 0))};
}

core::Result<std::optional<Outgoing>> SessionEngine::invitation_due(Port port, Clock::time_point now) {
  // The first call sets both times to now, so the first invitation is due at once.
  if (!invite_started_) invite_started_ = next_invite_ = now;
  if (now - *invite_started_ >= invitation_limit) return refuse(msg::no_answer);
  if (now < *next_invite_) return std::optional<Outgoing>{};
  next_invite_ = now + invitation_repeat;
  return std::optional<Outgoing>{out(port, session_packet("IN", id_.token, id_.ssrc))};
}

core::Result<bool> SessionEngine::on_invitation_reply(Port port, Endpoint from, std::span<const std::uint8_t> bytes) {
  const auto c = read_command(bytes);
  // A datagram from another address, with another version or token, is ignored rather than failed,
  // so a stray one does not end the attempt.
  if (from != address(port) || !c || !c->ssrc || c->version != 2 || c->token != id_.token) return false;
  if (is(*c, "NO")) return refuse(msg::refused);
  if (!is(*c, "OK")) return false;
  if (*c->ssrc == 0) return refuse(msg::no_identity);
  if (peer_ssrc_ && *peer_ssrc_ != *c->ssrc) return refuse(msg::identity_differs);
  peer_ssrc_ = c->ssrc;
  invite_started_.reset();  // the next port starts its own 3 s
  return true;
}

void SessionEngine::begin(Clock::time_point now) {
  started_ = now;
  // Starting 50 s in the past leaves the first clock exchange 50 s less than expire_after to be
  // confirmed.
  last_sync_ = now - std::chrono::seconds(50);
  last_sync_request_ = now;
}

std::uint64_t SessionEngine::session_time(Clock::time_point now) const {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started_).count();
  // Session time counts in units of 100 microseconds: 2500 microseconds after begin adds 25 to the
  // offset.
  return id_.time_offset + static_cast<std::uint64_t>(micros) / 100;
}

Outgoing SessionEngine::clock_request(Clock::time_point now) const {
  return out(Port::data, clock_packet(id_.ssrc, 0, session_time(now), 0, 0));
}

void SessionEngine::clock_request_sent(const Outgoing& request, Clock::time_point now) {
  // Reads the stamp back from the packet so that the answer is matched with what was really sent.
  // The request must come from clock_request, as the result of read_clock is used untested.
  pending_sync_ = read_clock(request.bytes)->stamps[0];
  last_sync_request_ = now;
}

std::optional<Outgoing> SessionEngine::on_datagram(Port port, Endpoint from, std::span<const std::uint8_t> bytes,
                                                   Clock::time_point now) {
  if (from != address(port)) return std::nullopt;
  const auto c = read_command(bytes);
  if (!c) return std::nullopt;
  if (is(*c, "BY")) {
    // The presence test comes first because two empty optionals would compare equal, and a goodbye
    // without an SSRC would then end a session whose peer is not yet known.
    if (c->ssrc && c->ssrc == peer_ssrc_) alive_ = false;
    return std::nullopt;
  }
  const auto ck = port == Port::data ? read_clock(bytes) : std::nullopt;
  if (!ck || ck->ssrc != peer_ssrc_) return std::nullopt;
  // A clock exchange started by the peer is answered with its own stamp and ours, but does not
  // renew last_sync_; only an answer to our own request does.
  if (ck->count == 0) return out(Port::data, clock_packet(id_.ssrc, 1, ck->stamps[0], session_time(now), 0));
  if (ck->count != 1 || pending_sync_ != ck->stamps[0]) return std::nullopt;
  // Clearing the pending stamp makes a repeated answer fail the test above.
  pending_sync_.reset();
  last_sync_ = now;
  return out(Port::data, clock_packet(id_.ssrc, 2, ck->stamps[0], ck->stamps[1], session_time(now)));
}

core::Result<bool> SessionEngine::clock_request_due(Clock::time_point now) const {
  if (!alive_ || now - last_sync_ > expire_after) return refuse(msg::expired);
  return now - last_sync_request_ > resync_after;
}

core::Result<Outgoing> SessionEngine::midi(std::span<const std::uint8_t> bytes, Clock::time_point now) const {
  if (bytes.empty() || bytes.size() > max_midi_bytes) return refuse(msg::packet_too_large);
  // The packet carries the low 32 bits of the session time, which wrap after about 119 hours.
  return Outgoing{Port::data, data_packet(sequence_, static_cast<std::uint32_t>(session_time(now)), id_.ssrc, bytes)};
}

Outgoing SessionEngine::bye(Port port) const { return out(port, session_packet("BY", id_.token, id_.ssrc)); }

}  // namespace output::rtpmidi
