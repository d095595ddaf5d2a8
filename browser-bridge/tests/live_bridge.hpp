#pragma once
// A bridge started as the app starts it, with a certificate valid by the
// real clock (so that outside TLS clients accept it), serving on a free
// loopback port; and the files an outside client needs to trust it.

#include <memory>
#include <optional>
#include <string>

#include "browser-bridge/server/start.hpp"
#include "browser-bridge/tests/fake_hooks.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "browser-bridge/tests/valid_bundle.hpp"
#include "platform/tests/waiting.hpp"

namespace browser_bridge::testing {

inline Validity around_now() {
  const auto now = static_cast<std::int64_t>(server::unix_seconds());
  return {now - 86'400, now + 30 * 86'400};
}

inline std::shared_ptr<TestBand> band_of_now() {
  return std::make_shared<TestBand>(BandKnobs{around_now(), around_now(), 0});
}

struct LiveBridge {
  std::shared_ptr<TestBand> band;
  TestBridge bridge;
  ScratchFolder folder;
  std::string root_file = folder.path("root.pem");
  std::shared_ptr<FakeHooks> hooks;
  std::shared_ptr<server::BridgeGuard> guard;

  explicit LiveBridge(server::SocketAddress bind = {"127.0.0.1", 0},
                      server::BrowserSession session = server::end_at_once(),
                      std::shared_ptr<TestBand> of_band = band_of_now(), std::string id = LeafKnobs{}.id)
      : LiveBridge(std::optional(std::move(bind)), std::move(session), std::move(of_band), std::move(id)) {}
  // Without a bind address the bridge serves on its own port on every
  // interface and advertises itself, as the program does.
  // `with_hooks` in place of plain fake hooks.
  LiveBridge(std::optional<server::SocketAddress> bind, server::BrowserSession session,
             std::shared_ptr<TestBand> of_band, std::string id = LeafKnobs{}.id,
             std::shared_ptr<FakeHooks> with_hooks = std::make_shared<FakeHooks>())
      : band(std::move(of_band)),
        bridge(band->issue(LeafKnobs{.id = std::move(id), .validity = around_now()})),
        hooks(std::move(with_hooks)) {
    server::Config config{bare_identity(bridge)};
    config.identity.bundle = bundle_for(*band, bridge);
    (void)server::save_config(folder.path("browser-bridge.json"), config, server::unix_seconds());
    ScratchFolder::write(root_file, band->root());
    guard = *server::start(folder.path("browser-bridge.json"), hooks, std::move(bind), server::unix_seconds,
                           std::move(session));
  }

  [[nodiscard]] server::BridgeShared& shared() const { return guard->shared(); }
  // Waits for the server to listen; its port.
  [[nodiscard]] std::uint16_t port() const {
    (void)platform::test::eventually([this] { return shared().server_port != 0; });
    return static_cast<std::uint16_t>(shared().server_port);
  }
};

}  // namespace browser_bridge::testing
