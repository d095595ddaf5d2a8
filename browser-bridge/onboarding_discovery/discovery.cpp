/*
 * Connects the mDNS responder to the table of join requests. start_browse sets up the responder,
 * the event channel and the table, then starts a thread that moves events from the channel into
 * the table until the channel closes. The handle takes over all four and can also announce one
 * request of its own, whose full name it remembers in order to withdraw it.
 */
#include "browser-bridge/onboarding_discovery/discovery.hpp"

#include <chrono>

#include "browser-bridge/onboarding_discovery/messages.hpp"
#include "browser-bridge/unix_milliseconds.hpp"
#include "platform/mdns/udp_responder.hpp"

namespace browser_bridge::onboarding_discovery {
namespace {

using core::fail;
using platform::mdns::EventChannel;

constexpr std::uint16_t announced_port = 5353;  // carries no meaning

// Until the handle closes the browse channel.
void run_browse(const std::shared_ptr<EventChannel>& events, const std::shared_ptr<FoundTable>& found) {
  // The wait has to have some length; when it runs out without an event the loop just waits again.
  constexpr std::chrono::hours no_end{24};
  for (;;) {
    const auto event = events->receive_for(no_end);
    // No event alone may mean that the wait ran out, so the thread ends only when the channel is
    // closed too.
    if (!event && events->closed()) return;
    if (event) apply_event(*found, *event, unix_milliseconds_now());
  }
}

}  // namespace

// The order matters: withdrawing needs a running responder, and the thread leaves its loop only
// after the channel closes, so the join comes last.
OnboardingDiscovery::~OnboardingDiscovery() {
  stop();
  daemon_->shutdown();
  events_->close();
  browse_->join_for(platform::OwnedThread::default_join_wait);
}

core::Result<void> OnboardingDiscovery::advertise_request(std::string_view request, std::string_view name,
                                                          std::string_view proof, std::uint64_t expires_ms) {
  const Announcement announcement{std::string(request), std::string(name), std::string(proof), expires_ms};
  // Checked before stop, so that bad arguments leave the current announcement alone. It also
  // guarantees the 64 digits that substr relies on below.
  if (!is_valid(announcement, unix_milliseconds_now())) return fail(messages::request_invalid);
  stop();
  // A request that begins with 0123456789ab is announced as toestel-0123456789ab; the complete
  // request travels in the TXT entries.
  const std::string instance = "toestel-" + announcement.request.substr(0, 12);
  const platform::mdns::ServiceRecord record{instance,
                                             std::string(service_type),
                                             instance + ".local.",
                                             announced_port,
                                             {{"request", announcement.request},
                                              {"name", announcement.name},
                                              {"proof", announcement.proof},
                                              {"expires", std::to_string(expires_ms)}}};
  // Recorded first, so that a later stop withdraws whatever the responder
  // kept of a refused registration.
  advertised_ = record.full_name();
  if (!daemon_->register_service(record)) return fail(messages::sharing_unavailable);
  return core::ok();
}

void OnboardingDiscovery::stop() {
  if (!advertised_) return;
  (void)daemon_->unregister_service(*advertised_);
  advertised_.reset();
}

core::Result<std::unique_ptr<OnboardingDiscovery>> start_browse(ResponderFactory make_responder) {
  // An empty factory selects the real UDP responder; a given one replaces it.
  auto daemon = make_responder ? make_responder() : platform::mdns::make_udp_responder();
  if (!daemon) return fail(messages::daemon_unavailable);
  auto events = (*daemon)->browse(service_type);
  if (!events) {
    (*daemon)->shutdown();
    return fail(messages::browse_unavailable);
  }
  auto found = std::make_shared<FoundTable>();
  // The thread gets its own shared pointers to channel and table, copied here because the
  // originals move into the handle below. Both objects therefore live as long as the thread uses
  // them.
  auto browse = platform::OwnedThread::start("onboard-browse",
                                             [events = *events, found] { run_browse(events, found); });
  if (!browse) {
    (*daemon)->shutdown();
    return fail(messages::daemon_unavailable);
  }
  return std::make_unique<OnboardingDiscovery>(std::move(*daemon), std::move(*events), std::move(*browse),
                                               std::move(found));
}

}  // namespace browser_bridge::onboarding_discovery
