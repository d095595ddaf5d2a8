#include "app/context.hpp"

#include "network/companion/server.hpp"

namespace app {

AppContext::~AppContext() {
  std::string().swap(data_folder);
  library.reset();
  peer.reset();
  cloud.reset();
  member_profiles.reset();
  output.reset();
  bridge.running.reset();
  std::string().swap(bridge.start_error);
  activity.reset();
  // The two local links hold nothing yet; their releases join here, before
  // the companion registration's, when they do.
  network::companion::release_registration(companion);
}

}  // namespace app
