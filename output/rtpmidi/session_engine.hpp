#pragma once
// One RTP-MIDI session as the initiator, without sockets or threads: the
// adapter feeds it the datagrams that arrived on the two local ports and the
// current time, and sends what it hands back. A send that fails is reported
// by the adapter; the engine only moves on after `*_sent`.
//
//   inviting control --OK--> inviting data --OK--> syncing --CK 1--> ready
//        |  NO / 3 s             | NO / 3 s          | 2 s
//        v                       v                   v
//      failed (no BY)          failed (no BY)      failed (BY to both ports)
//
// Thread rule: one owner thread; nothing here locks.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/result.hpp"
#include "core/text/ipv4.hpp"
#include "output/rtpmidi/wire.hpp"

namespace output::rtpmidi {

using Clock = std::chrono::steady_clock;
enum class Port { control, data };

struct Endpoint {
  core::text::Ipv4 address{};
  std::uint16_t port = 0;
  auto operator<=>(const Endpoint&) const = default;
};

struct Outgoing {
  Port port;
  std::vector<std::uint8_t> bytes;
};

inline constexpr auto invitation_limit = std::chrono::seconds(3);
inline constexpr auto invitation_repeat = std::chrono::seconds(1);
inline constexpr auto first_sync_limit = std::chrono::seconds(2);
inline constexpr auto resync_after = std::chrono::seconds(20);
inline constexpr auto expire_after = std::chrono::seconds(55);

class SessionEngine {
 public:
  // `peer` is the control address; its port must be below 65535.
  SessionEngine(Endpoint peer, Identity identity);

  // Invitation of one port, called every 5 ms until `invited` says so: the
  // IN packet when one is due, or the time-out message.
  [[nodiscard]] core::Result<std::optional<Outgoing>> invitation_due(Port port, Clock::time_point now);
  // One received datagram during the invitation of `port`; true once that
  // port accepted.
  [[nodiscard]] core::Result<bool> on_invitation_reply(Port port, Endpoint from, std::span<const std::uint8_t> bytes);

  // Both ports accepted: the session clock starts now.
  void begin(Clock::time_point now);
  [[nodiscard]] Outgoing clock_request(Clock::time_point now) const;
  void clock_request_sent(const Outgoing& request, Clock::time_point now);

  // A datagram of a service pass; an answer to send comes back, if any.
  [[nodiscard]] std::optional<Outgoing> on_datagram(Port port, Endpoint from, std::span<const std::uint8_t> bytes,
                                                    Clock::time_point now);
  // After the datagrams of a pass: expired, or whether a new clock request is due.
  [[nodiscard]] core::Result<bool> clock_request_due(Clock::time_point now) const;
  [[nodiscard]] bool synchronised() const { return !pending_sync_; }

  // "MIDI-pakket te groot" outside 1 to 4095 bytes.
  [[nodiscard]] core::Result<Outgoing> midi(std::span<const std::uint8_t> bytes, Clock::time_point now) const;
  void midi_sent() { ++sequence_; }
  [[nodiscard]] Outgoing bye(Port port) const;

  [[nodiscard]] Endpoint address(Port port) const;
  [[nodiscard]] std::uint16_t sequence() const { return sequence_; }
  [[nodiscard]] std::optional<std::uint64_t> pending_sync() const { return pending_sync_; }

 private:
  [[nodiscard]] std::uint64_t session_time(Clock::time_point now) const;

  Endpoint peer_;
  Identity id_;
  std::optional<std::uint32_t> peer_ssrc_;
  std::optional<Clock::time_point> invite_started_;
  std::optional<Clock::time_point> next_invite_;
  std::optional<std::uint64_t> pending_sync_;
  Clock::time_point started_{};
  Clock::time_point last_sync_{};
  Clock::time_point last_sync_request_{};
  std::uint16_t sequence_;
  bool alive_ = true;
};

}  // namespace output::rtpmidi
