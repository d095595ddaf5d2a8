#pragma once
// `CloudWorker`: what the shell needs of the online library worker. The
// worker owns its thread; releasing its last reference stops and joins it.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

class CloudWorker {
 public:
  virtual ~CloudWorker() = default;

  // The "cloud/" actions.
  [[nodiscard]] virtual core::Result<core::json::Value> handle_action(std::string_view path,
                                                                      const core::json::Value& body) = 0;
  // Wakes the worker for a sync; does not wait for it.
  virtual void request_sync() = 0;
  // The "cloud" member of the combined status.
  [[nodiscard]] virtual core::Result<core::json::Value> status() = 0;
  virtual void on_sleep_change(bool asleep) = 0;
  // The device's online token; none while the device is not linked.
  [[nodiscard]] virtual std::optional<std::string> access_token() = 0;
  // Fetches the online agenda now: true when one was fetched and stored,
  // false when the device is not linked, sync is off or the service has
  // none.
  [[nodiscard]] virtual core::Result<bool> refresh_agenda() = 0;
  // While held, the worker starts no round and a running one records
  // nothing; releasing asks for a round.
  virtual void set_hold(bool held) = 0;
};

}  // namespace app
