#pragma once
// The band's peer service of the program: `peer::PeerService` behind the
// shell's `PeerService`, reaching the live library through its lock.

#include <memory>
#include <string>

#include "app/library/library_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/peer_service.hpp"
#include "core/text/platform_inputs.hpp"

namespace app {

// Starts the peer service on `peer.json` in the data folder, with its hook
// into the cloud worker (asked for a sync), held weakly; the output service
// installs its own hook through the peer's gate when it starts. Its messages
// make the set-up fail.
[[nodiscard]] core::Result<std::shared_ptr<PeerService>> start_peer_service(std::shared_ptr<LibraryState> library,
                                                                            const std::string& data_folder,
                                                                            core::text::PlatformInputs& inputs,
                                                                            std::weak_ptr<CloudWorker> cloud);

}  // namespace app
