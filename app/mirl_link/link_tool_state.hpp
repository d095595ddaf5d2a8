#pragma once
// What the assistant's tool dispatcher holds for the life of the app: the
// shared services its tools reach and the open proposal tickets. Built once
// by the link start; shared by the tool link server's connections and the
// `mirl_tool` command, so every member is safe to use from several threads.

#include <memory>
#include <string>

#include "app/activity/activity.hpp"
#include "app/library/library_state.hpp"
#include "app/mirl_link/tool_status.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/output_service.hpp"
#include "app/services/peer_service.hpp"
#include "network/tickets/ticket_map.hpp"
#include "platform/threads/guarded.hpp"

namespace app::mirl_link {

struct LinkToolState {
  std::string data_folder;  // the suite profile is read from it per request
  std::shared_ptr<AppActivity> activity;
  std::shared_ptr<PeerService> peer;
  std::shared_ptr<CloudWorker> cloud;
  std::shared_ptr<OutputService> output;
  std::shared_ptr<LibraryState> library;
  // Locked after the activity permit and before any service lock.
  platform::Guarded<network::tickets::TicketMap> tickets;
  // Locked only while the status members are read, under no other lock.
  StatusReadings status_readings;
};

}  // namespace app::mirl_link
