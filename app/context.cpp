#include "app/context.hpp"

namespace app {

AppContext::~AppContext() {
  std::string().swap(data_folder);
  library.reset();
  peer.reset();
  cloud.reset();
  output.reset();
  bridge.running.reset();
  std::string().swap(bridge.start_error);
  activity.reset();
  // The two local links and the companion registration hold nothing yet;
  // their releases join here, in this order, when they do.
}

}  // namespace app
