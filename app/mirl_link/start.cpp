#include "app/mirl_link/start.hpp"

#include <openssl/rand.h>

#include <array>
#include <cstdlib>

#include "app/messages.hpp"
#include "app/mirl_link/dispatch.hpp"
#include "core/crypto/sha256.hpp"

namespace app {
namespace {

// A tag that no other run of the app shares, whatever the clock says.
std::string new_run_tag() {
  std::array<std::uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
  return core::crypto::to_hex(bytes);
}

}  // namespace

core::Result<MirlLinkRuntime> start_mirl_local_link(MirlLinkServices services) {
  auto state = std::make_shared<mirl_link::LinkToolState>();
  state->data_folder = services.data_folder;
  state->activity = services.activity;
  state->peer = std::move(services.peer);
  state->cloud = std::move(services.cloud);
  state->output = std::move(services.output);
  state->library = std::move(services.library);
  auto callback =
      std::make_shared<const ToolCallback>([state](const std::string& actor, const core::json::Value& body) {
        return mirl_link::run_link_tool(*state, actor, body);
      });
  auto awake = [activity = std::weak_ptr<AppActivity>(services.activity)] {
    const auto record = activity.lock();
    return record != nullptr && !record->is_suspended();
  };
  // The server's threads may outlive the runtime by a pass; they must not
  // keep the app's services alive after shutdown.
  auto handler = [weak = std::weak_ptr<const ToolCallback>(callback)](
                     const std::string& actor, const core::json::Value& body) -> core::Result<core::json::Value> {
    const auto dispatch = weak.lock();
    if (dispatch == nullptr) return core::fail(message::reopen_app);
    return (*dispatch)(actor, body);
  };
  CORE_TRY(auto guard, mirl::local::start_link_server(services.data_folder, std::move(awake), std::move(handler)));
  return MirlLinkRuntime{new_run_tag(), std::move(guard), std::move(callback)};
}

}  // namespace app
