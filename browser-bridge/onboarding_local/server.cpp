/*
 * Starts the onboarding link by filling in the shared same-computer link server with this link's
 * file name, label, two failure messages and request check.
 */
#include "browser-bridge/onboarding_local/server.hpp"

#include "browser-bridge/onboarding_local/messages.hpp"
#include "browser-bridge/onboarding_local/request.hpp"
#include "network/wire/labels.hpp"

namespace browser_bridge::onboarding_local {

core::Result<std::shared_ptr<LocalLinkServer>> start(const std::string& folder, ActivityCheck is_active,
                                                     RequestHandler handler) {
  // The fields are filled by position, so their order must follow `LinkSetup`; swapping the two
  // messages would still compile. The last field keeps its empty value.
  network::local_link::LinkSetup setup{link_file_name,
                                       network::wire::labels::onboarding,
                                       messages::link_not_started,
                                       messages::link_not_available,
                                       parse_request,
                                       {}};
  return network::local_link::start(folder, std::move(setup), std::move(is_active), std::move(handler));
}

}  // namespace browser_bridge::onboarding_local
