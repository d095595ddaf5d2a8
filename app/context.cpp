#include "app/context.hpp"

#include "network/companion/server.hpp"

namespace app {

AppContext::~AppContext() {
  std::string().swap(data_folder);
  library.reset();
  peer.reset();
  cloud.reset();
  member_profiles = nullptr;
  output.reset();
  bridge.running.reset();
  std::string().swap(bridge.start_error);
  activity.reset();
  // The assistant's tool link holds nothing yet; its release joins here,
  // before the onboarding link's, when it does.
  std::string().swap(onboarding.data_folder);
  onboarding.link.reset();
  network::companion::release_registration(companion);
}

}  // namespace app
