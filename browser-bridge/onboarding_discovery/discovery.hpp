#pragma once
// Join requests on the local network over DNS-SD: a joining device
// announces its pending request ("_divadi-onboard._udp.local.", four TXT
// entries), and an administrator's device nearby lists the valid
// announcements it hears. One handle both browses and announces.
//
// Threads: the mDNS responder's own, and one browse thread per handle,
// which the handle owns: closing the handle closes the browse channel,
// which ends the thread at once, and joins it. The handle's calls belong to its
// owner's thread; the table is shared with the browse thread under its
// lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser-bridge/onboarding_discovery/found_requests.hpp"
#include "core/result.hpp"
#include "platform/mdns/responder.hpp"
#include "platform/threads/owned_thread.hpp"

namespace browser_bridge::onboarding_discovery {

inline constexpr std::string_view service_type = "_divadi-onboard._udp.local.";

class OnboardingDiscovery {
 public:
  OnboardingDiscovery(std::unique_ptr<platform::mdns::MdnsResponder> daemon,
                      std::shared_ptr<platform::mdns::EventChannel> events, platform::OwnedThread browse,
                      std::shared_ptr<FoundTable> found)
      : daemon_(std::move(daemon)), events_(std::move(events)), found_(std::move(found)), browse_(std::move(browse)) {}
  OnboardingDiscovery(const OnboardingDiscovery&) = delete;
  OnboardingDiscovery& operator=(const OnboardingDiscovery&) = delete;
  // Withdraws the announcement, ends the browse thread and shuts the
  // responder down (its goodbyes included).
  ~OnboardingDiscovery();

  // Replaces the announcement of this device's request. "Ongeldig
  // toestelverzoek" when the arguments break the validity rule (the
  // current announcement then stays); "Toestel delen niet beschikbaar" when
  // the responder refuses it (no announcement then remains).
  [[nodiscard]] core::Result<void> advertise_request(std::string_view request, std::string_view name,
                                                     std::string_view proof, std::uint64_t expires_ms);
  // Withdraws the current announcement, if any; browsing goes on.
  void stop();

  [[nodiscard]] const std::optional<std::string>& advertised() const { return advertised_; }
  [[nodiscard]] FoundTable& found() { return *found_; }

 private:
  std::optional<std::string> advertised_;
  std::unique_ptr<platform::mdns::MdnsResponder> daemon_;
  std::shared_ptr<platform::mdns::EventChannel> events_;
  std::shared_ptr<FoundTable> found_;
  std::optional<platform::OwnedThread> browse_;
};

using ResponderFactory = std::function<core::Result<std::unique_ptr<platform::mdns::MdnsResponder>>()>;

// Starts the responder (`make_udp_responder` unless another is given),
// browses the service type and starts the browse thread. "Automatisch
// vinden niet beschikbaar" without a responder or thread, "Zoeken niet
// beschikbaar" when browsing cannot start.
[[nodiscard]] core::Result<std::unique_ptr<OnboardingDiscovery>> start_browse(ResponderFactory make_responder = {});

}  // namespace browser_bridge::onboarding_discovery
