#pragma once
// The online library worker of the program: `cloud::Worker` behind the
// shell's `CloudWorker`, on `cloud.json` in the data folder, with the band
// link handler and the library notifier that reach the peer service.

#include <functional>
#include <memory>
#include <string>

#include "app/library/library_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/peer_service.hpp"
#include "cloud/worker.hpp"

namespace app {

// Starts the worker; its messages make the set-up fail.
[[nodiscard]] core::Result<std::shared_ptr<CloudWorker>> start_cloud_link(std::shared_ptr<LibraryState> library,
                                                                          const std::string& data_folder,
                                                                          cloud::WorkerOptions options);

// The gateway's change listener: a band bridge newly found asks the worker
// for a sync, and nothing once the worker is gone.
[[nodiscard]] std::shared_ptr<std::function<void()>> sync_on_new_bridge(std::weak_ptr<CloudWorker> cloud);

// Installs the peer side: the notifier marks the peer service's library as
// changed, the handler joins the band of an online band link or offers this
// device's own (`band_link_handler`). Both hold the peer service weakly.
[[nodiscard]] core::Result<void> connect_to_peer(CloudWorker& cloud, const std::weak_ptr<PeerService>& peer);

// Given an online band link: joins that band (nothing, or the join's
// message). Given none: this device's own band link when the band network
// is on and publishing, else nothing. Nothing when the peer service is gone.
[[nodiscard]] core::Result<std::optional<cloud::Pairing>> band_link_handler(
    const std::weak_ptr<PeerService>& peer, const std::optional<cloud::Pairing>& online);

}  // namespace app
