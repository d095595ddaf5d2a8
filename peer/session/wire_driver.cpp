#include "peer/session/wire_driver.hpp"

namespace peer {
namespace {

// Sends what the progress queued; on a failed send, what the hub makes of it.
Progress send_all(SessionHub& hub, network::wire::WireSession& channel, Progress progress) {
  for (std::size_t i = 0; i < progress.send.size(); ++i) {
    auto sent = network::wire::send_pieces(channel, progress.send[i].pieces());
    if (!sent) return hub.lost_send(progress, i, sent.error().message);
  }
  progress.send.clear();
  return progress;
}

}  // namespace

core::Result<void> drive_session(SessionHub& hub, network::wire::WireSession& channel) {
  Progress progress = hub.start();
  for (;;) {
    // What a step queued before a later one failed was already due to go.
    progress = send_all(hub, channel, std::move(progress));
    if (progress.failure) return core::fail(std::move(*progress.failure));
    if (progress.finished) return core::ok();
    auto text = network::wire::receive_text(channel);
    progress = text ? hub.receive(*text) : hub.lost_receive(text.error().message);
  }
}

}  // namespace peer
