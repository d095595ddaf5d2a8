#include "app/setup.hpp"

#include <atomic>

#include "app/library/file_loader.hpp"
#include "app/services/bridge_start.hpp"
#include "app/services/cloud_link.hpp"
#include "app/services/onboarding_link.hpp"
#include "app/services/output_adapter.hpp"
#include "app/services/peer_adapter.hpp"
#include "app/services/unavailable.hpp"
#include "cloud/https_transport.hpp"
#include "network/activity.hpp"
#include "network/gateway/start.hpp"

namespace app {

AppActivity::OnChange on_activity_change(std::shared_ptr<OutputService> output, std::shared_ptr<PeerService> peer,
                                         std::shared_ptr<CloudWorker> cloud) {
  return [output = std::move(output), peer = std::move(peer), cloud = std::move(cloud)](bool asleep) {
    output->on_sleep_change(asleep);
    // Nothing may go on sounding while nobody uses the app; a failure to
    // switch off changes nothing about falling asleep.
    if (asleep) (void)output->disarm();
    peer->on_sleep_change(asleep);
    if (!asleep) peer->mark_changed();
    cloud->on_sleep_change(asleep);
    if (!asleep) cloud->request_sync();
  };
}

core::Result<RunningApp> setup(const std::string& data_folder, const LibraryLoader& loader,
                               const ActivityClock& clock) {
  // Before the library: every online request of what follows leaves
  // through the gateway's proxy, and its messages fail the start.
  CORE_TRY(auto gateway, network::gateway::start_gateway(data_folder));
  CORE_TRY(auto live, loader.load(data_folder));

  auto context = std::make_shared<AppContext>();
  context->data_folder = data_folder;
  context->library = std::make_shared<LibraryState>(std::move(live));
  CORE_TRY(context->cloud,
           start_cloud_link(context->library, data_folder, cloud::WorkerOptions{.clients = cloud::https_transport}));
  context->member_profiles = [](const auto&... arguments) {
    return member_profile::handle_member_profile(arguments...);
  };
  CORE_TRY(context->peer, start_peer_service(context->library, data_folder, system_inputs(), context->cloud));
  CORE_CHECK(connect_to_peer(*context->cloud, context->peer));
  network::gateway::set_change_listener(*gateway, sync_on_new_bridge(context->cloud));
  CORE_TRY(context->output, start_output_service(context->library, data_folder, system_inputs(),
                                                 context->peer->output_gate(), context->cloud));
  // The bridge starts after the activity record its browsers mark their use
  // in, so its sleep hook is filled in once it runs.
  auto bridge_slot = std::make_shared<std::atomic<std::weak_ptr<BridgeGuard>>>();
  auto on_change = [gateway, bridge_slot,
                    services = on_activity_change(context->output, context->peer, context->cloud)](bool asleep) {
    network::gateway::set_sleeping(*gateway, asleep);
    if (const auto running = bridge_slot->load().lock()) running->apply_sleep(asleep);
    services(asleep);
  };
  context->activity = std::make_shared<AppActivity>(clock, std::move(on_change));
  context->bridge = start_browser_bridge({data_folder, context->library, context->peer, context->cloud, context->output,
                                          context->member_profiles, context->activity},
                                         peer::process_environment, context);
  bridge_slot->store(context->bridge.running);
  network::install_activity_record([activity = std::weak_ptr<AppActivity>(context->activity)] {
    const auto record = activity.lock();
    return record != nullptr && record->paused();
  });
  // The output may not ask the network layer itself; it gets the question.
  context->output->watch_activity([] { return network::is_suspended(); });

  auto ticker = std::make_unique<ActivityTicker>(context->activity);
  CORE_TRY(context->mirl_link, start_mirl_local_link({data_folder, context->library, context->peer, context->cloud,
                                                      context->output, context->activity}));
  auto slot = std::make_shared<CompanionSlot>();
  CORE_TRY(context->companion, network::companion::start_server(data_folder, companion_handlers(slot)));
  // A failure releases the context here, and with it the companion entry.
  CORE_TRY(context->onboarding,
           start_onboarding_local_link(data_folder, context->activity,
                                       {context->library, context->cloud, context->peer, context->bridge.running}));
  slot->publish(context);
  return RunningApp{std::move(gateway), std::move(slot), std::move(context), std::move(ticker)};
}

}  // namespace app
