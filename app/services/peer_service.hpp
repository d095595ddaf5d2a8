#pragma once
// `PeerService`: what the shell needs of the band network service. The
// service owns its threads; releasing its last reference stops and joins
// them.

#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

class PeerService {
 public:
  virtual ~PeerService() = default;

  // The peer actions ("peer/status", "peer/code", "peer/join", ...).
  [[nodiscard]] virtual core::Result<core::json::Value> network_action(std::string_view path,
                                                                       const core::json::Value& body) = 0;
  // The peer status: the "network" member of the combined status.
  [[nodiscard]] virtual core::Result<core::json::Value> status_snapshot() = 0;
  // True while this device follows a leader it heard from lately.
  [[nodiscard]] virtual core::Result<bool> device_recently_seen() = 0;
  // Raises the changed flag: the next sessions bring the band up to date.
  virtual void mark_changed() = 0;
  // The app falls asleep (true) or wakes (false).
  virtual void on_sleep_change(bool asleep) = 0;
};

}  // namespace app
