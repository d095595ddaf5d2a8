#pragma once
// The running peer service: its start and the handle that owns its thread.
//
// Releasing the handle sets `stop` and waits for the service thread without
// a time limit; the shared record lives on until the last session thread
// lets go of it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "peer/band_state.hpp"

namespace peer {

// The service thread's body: it runs until `stop` is set in the record it
// holds a reference to. What it throws is dropped.
using ServiceThread = std::function<void(std::shared_ptr<PeerShared>)>;

class PeerService {
 public:
  PeerService(std::shared_ptr<PeerShared> shared, std::thread thread)
      : shared_(std::move(shared)), thread_(std::move(thread)) {}
  PeerService(const PeerService&) = delete;
  PeerService& operator=(const PeerService&) = delete;
  ~PeerService();

  [[nodiscard]] PeerShared& shared() const { return *shared_; }
  [[nodiscard]] const std::shared_ptr<PeerShared>& shared_ref() const { return shared_; }

 private:
  std::shared_ptr<PeerShared> shared_;
  std::thread thread_;
};

// Where the app's peer service listens and announces itself.
inline constexpr SocketAddress default_listen_address{{0, 0, 0, 0}, 17768};
inline constexpr DiscoverySettings default_discovery{{{0, 0, 0, 0}, 17769}, {{255, 255, 255, 255}, 17769}};

// Reads the service's files beside `settings_path` (see start_files.hpp),
// works out the legacy band link, builds the shared record, stamps a first
// show leadership for a publishing device that has none (saving the
// settings), and starts `body` on a thread of its own. On a message nothing
// runs and nothing stays behind.
[[nodiscard]] core::Result<std::unique_ptr<PeerService>> start_service(
    std::shared_ptr<core::view::SharedLibrary> library, const std::string& settings_path, SocketAddress listen_address,
    std::optional<DiscoverySettings> discovery, core::text::PlatformInputs& inputs, ServiceThread body);

// A service thread that sessions do not run in yet: it waits until the
// service is told to stop.
void wait_for_stop(std::shared_ptr<PeerShared> shared);

}  // namespace peer
