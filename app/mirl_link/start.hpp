#pragma once
// The assistant's tool link of this app: set-up starts it once, after the
// activity record exists. It builds the tool dispatcher over the shared
// services, starts the tool link server (mirl/local/server.hpp) and makes
// the run tag that this app's own requests carry as "setlist:" + tag.
// Releasing the runtime's last copy stops the server and deletes
// `mirl-local.json` while it still holds this run's key.

#include <functional>
#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/library/library_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/output_service.hpp"
#include "app/services/peer_service.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/local/server.hpp"

namespace app {

// The dispatcher: actor and tool request in, the tool's answer or a
// message out; safe to call from several threads at once.
using ToolCallback =
    std::function<core::Result<core::json::Value>(const std::string& actor, const core::json::Value& body)>;

struct MirlLinkRuntime {
  std::string tag;  // 16 random bytes in hex, fresh at every start
  std::shared_ptr<mirl::local::LocalLinkServer> guard;
  std::shared_ptr<const ToolCallback> callback;
};

struct MirlLinkServices {
  std::string data_folder;
  std::shared_ptr<LibraryState> library;
  std::shared_ptr<PeerService> peer;
  std::shared_ptr<CloudWorker> cloud;
  std::shared_ptr<OutputService> output;
  std::shared_ptr<AppActivity> activity;
};

// The runtime, or the server's start message, which fails the set-up.
[[nodiscard]] core::Result<MirlLinkRuntime> start_mirl_local_link(MirlLinkServices services);

}  // namespace app
