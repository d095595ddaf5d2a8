#pragma once
// Two session hubs talking over an encrypted channel held in memory: a real
// Noise handshake between two handshake states, then every message cut into
// sealed pieces that go through a queue to the other end, as the wire does
// it, under a fake monotonic clock. A hub that waits while nothing is queued
// for it fails as a silent peer does, when its read time-out runs out.

#include <deque>
#include <optional>
#include <string>

#include "network/noise/handshake.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"
#include "network/wire/pieces.hpp"
#include "network/wire/session.hpp"
#include "peer/session/session_hub.hpp"

namespace peer::test {

using network::wire::Bytes;
using network::wire::Clock;

struct FakeClock {
  Clock::time_point now{std::chrono::hours(1000)};
};

class MemoryEnd {
 public:
  MemoryEnd(network::wire::Transport transport, Clock::time_point deadline)
      : transport_(std::move(transport)), deadline_(deadline) {}

  core::Result<void> send(const OutText& text, MemoryEnd& to, const FakeClock& clock) {
    CORE_TRY(auto message, network::wire::OutgoingMessage::of(text.pieces()));
    while (!message.done()) {
      CORE_CHECK(network::wire::check_deadline(deadline_, clock.now));
      Bytes body;
      CORE_CHECK(message.next(transport_, body));
      to.frames_.push_back(std::move(body));
    }
    ++messages_sent;
    return core::ok();
  }

  [[nodiscard]] bool has_message() const { return !frames_.empty(); }

  core::Result<network::wire::ReceivedText> receive(const FakeClock& clock) {
    network::wire::IncomingMessage message;
    for (;;) {
      CORE_CHECK(network::wire::check_deadline(deadline_, clock.now));
      if (frames_.empty()) return core::fail(std::string(network::wire::messages::connection_broken));
      Bytes body = std::move(frames_.front());
      frames_.pop_front();
      CORE_TRY(bool last, message.add(transport_, body));
      if (last) return message.take_text();
    }
  }

  int messages_sent = 0;

 private:
  network::wire::Transport transport_;
  Clock::time_point deadline_;
  std::deque<Bytes> frames_;
};

struct MemoryDuplex {
  MemoryEnd dialer;
  MemoryEnd answerer;
};

// The handshake of both ends with their own keys; none when they differ.
inline std::optional<MemoryDuplex> open_duplex(const network::noise::Key& dialer_key,
                                               const network::noise::Key& answerer_key, const FakeClock& clock) {
  using network::noise::ByteView;
  const auto label = network::wire::labels::band_session;
  const ByteView prologue(reinterpret_cast<const std::uint8_t*>(label.data()), label.size());
  auto d = network::noise::Handshake::start(true, prologue, dialer_key);
  auto a = network::noise::Handshake::start(false, prologue, answerer_key);
  if (!d || !a) return std::nullopt;
  auto first = d->write_message({});
  if (!first || !a->read_message(*first)) return std::nullopt;
  auto second = a->write_message({});
  if (!second || !d->read_message(*second)) return std::nullopt;
  auto dc = d->split();
  auto ac = a->split();
  if (!dc || !ac) return std::nullopt;
  const auto deadline = clock.now + network::wire::session_lifetime;
  return MemoryDuplex{MemoryEnd(network::wire::Transport(std::move(*dc), true), deadline),
                      MemoryEnd(network::wire::Transport(std::move(*ac), false), deadline)};
}

struct PairOutcome {
  core::Result<void> dialer = core::ok();
  core::Result<void> answerer = core::ok();
};

// Runs both hubs until each has finished or failed. A failed hub closes its
// end: what it had not sent never arrives.
inline PairOutcome run_pair(SessionHub& dialer, SessionHub& answerer, MemoryDuplex& duplex, FakeClock& clock) {
  struct Side {
    SessionHub& hub;
    MemoryEnd& end;
    MemoryEnd& other;
    std::optional<core::Result<void>> result;
  };
  Side sides[2] = {{dialer, duplex.dialer, duplex.answerer, {}}, {answerer, duplex.answerer, duplex.dialer, {}}};
  auto apply = [&](Side& side, Progress progress) {
    for (std::size_t i = 0; i < progress.send.size(); ++i) {
      auto sent = side.end.send(progress.send[i], side.other, clock);
      if (!sent) {
        progress = side.hub.lost_send(progress, i, sent.error().message);
        break;
      }
    }
    if (progress.failure) side.result = core::Result<void>(core::fail(*progress.failure));
    else if (progress.finished) side.result = core::ok();
  };
  auto hear = [&](Side& side) {
    auto text = side.end.receive(clock);
    apply(side, text ? side.hub.receive(*text) : side.hub.lost_receive(text.error().message));
  };
  apply(sides[0], dialer.start());
  apply(sides[1], answerer.start());
  for (;;) {
    bool moved = false;
    for (Side& side : sides) {
      if (side.result || !side.end.has_message()) continue;
      hear(side);
      moved = true;
    }
    if (moved) continue;
    // Nothing more will come: whoever still waits hears the connection end.
    for (Side& side : sides)
      if (!side.result) hear(side);
    return PairOutcome{*sides[0].result, *sides[1].result};
  }
}

}  // namespace peer::test
