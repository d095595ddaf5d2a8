#include "peer/session/wire_driver.hpp"

namespace peer {

core::Result<void> drive_session(SessionHub& hub, network::wire::WireSession& channel) {
  Progress progress = hub.start();
  for (;;) {
    // What a step queued before a later one failed was already due to go.
    for (const std::string& text : progress.send) CORE_CHECK(network::wire::send_text(channel, text));
    if (progress.failure) return core::fail(std::move(*progress.failure));
    if (progress.finished) return core::ok();
    CORE_TRY(const std::string text, network::wire::receive_text(channel));
    progress = hub.receive(text);
  }
}

}  // namespace peer
