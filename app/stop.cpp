#include "app/stop.hpp"

#include "network/gateway/service_loop.hpp"
#include "network/https/transfer_stop.hpp"

namespace app {

void stop_app(RunningApp running, platform::TaskPool& pool, const std::function<void()>& close_front_end) {
  network::https::program_transfer_stop()->raise();
  pool.stop();
  close_front_end();
  // Copied before the move below empties running, so the gateway can still be stopped after the
  // services are released.
  const auto gateway = running.gateway;
  { const RunningApp released = std::move(running); }
  if (gateway) network::gateway::stop_service(*gateway);
  platform::join_released_threads();
}

}  // namespace app
