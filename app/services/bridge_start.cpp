/*
 * Starts the browser bridge and reports the outcome as a `BridgeState`: a `RunningBridge` with an
 * empty text, or no bridge and the error's text. `start_browser_bridge` first completes
 * `services`, then moves it into the hooks, starts the server with them and attaches the app last.
 * Afterwards the app reaches the bridge through `RunningBridge`, which passes its calls on to the
 * guard's shared state. The address parsers serve the optional test bind.
 */
#include "app/services/bridge_start.hpp"

#include <arpa/inet.h>

#include <charconv>
#include <string>

#include "app/messages.hpp"
#include "app/services/web_assistant.hpp"
#include "browser-bridge/server/access_issuing.hpp"
#include "browser-bridge/server/app_link.hpp"
#include "browser-bridge/server/bridge_status.hpp"
#include "browser-bridge/server/session_driver.hpp"
#include "browser-bridge/server/start.hpp"

namespace app {

namespace {

// Browser sessions hand their requests to these threads, so that a slow
// request never stalls the other browsers on the server's one thread.
constexpr std::size_t bridge_work_threads = 4;

// The running bridge as the app's `bridge/` paths see it.
class RunningBridge final : public BridgeGuard {
 public:
  // The guard is held here alone: releasing it joins the bridge's threads,
  // so the program ends only after them.
  explicit RunningBridge(std::shared_ptr<browser_bridge::server::BridgeGuard> guard) : guard_(std::move(guard)) {}

  core::Result<core::json::Value> bridge_status(std::string_view path, const core::json::Value& body) override {
    return browser_bridge::server::bridge_status(guard_->shared(), path, body);
  }
  void apply_sleep(bool asleep) override { browser_bridge::server::set_bridge_sleeping(guard_->shared(), asleep); }

  core::Result<core::json::Value> grant_browser_access(std::string_view browser_id, std::string_view public_key,
                                                       std::string_view name) override {
    // The time comes from the bridge's own clock, so this grant follows whatever clock the bridge
    // holds.
    auto& bridge = guard_->shared();
    return browser_bridge::server::grant_browser_access(bridge, browser_id, public_key, name, std::nullopt,
                                                        bridge.clock());
  }

 private:
  std::shared_ptr<browser_bridge::server::BridgeGuard> guard_;
};

std::optional<std::uint16_t> parse_port(std::string_view text) {
  std::uint16_t port = 0;
  const auto* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, port);
  // An overflow shows in `error` and a partial read in `at`: "65536" fails by the first, "80x" by
  // the second. "0" is accepted as port 0.
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return port;
}

bool is_address(int family, const std::string& text) {
  // Sixteen bytes hold an IPv6 address, the larger of the two families; IPv4 fills only four.
  unsigned char bytes[16];
  return ::inet_pton(family, text.c_str(), bytes) == 1;
}

}  // namespace

std::optional<browser_bridge::server::SocketAddress> parse_socket_address(std::string_view text) {
  const bool bracketed = text.starts_with('[');
  const auto colon = bracketed ? text.find("]:") : text.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto port = parse_port(text.substr(colon + (bracketed ? 2 : 1)));
  std::string address(bracketed ? text.substr(1, colon - 1) : text.substr(0, colon));
  // Brackets decide the family, so "::1:80" is refused: its "::1" is tested as IPv4.
  if (!port || !is_address(bracketed ? AF_INET6 : AF_INET, address)) return std::nullopt;
  return browser_bridge::server::SocketAddress{std::move(address), *port};
}

std::optional<browser_bridge::server::SocketAddress> browser_test_bind(const peer::Environment& environment) {
  // A variable that is not set compares unequal to "1" and so ends here too.
  if (environment("DIVADI_SHOW_HEADLESS") != "1") return std::nullopt;
  const auto bind = environment("DIVADI_BROWSER_TEST_BIND");
  return bind ? parse_socket_address(*bind) : std::nullopt;
}

BridgeState start_browser_bridge(BridgeServices services, const peer::Environment& environment,
                                 const std::shared_ptr<void>& app) {
  services.headless = environment("DIVADI_SHOW_HEADLESS") == "1";
  // The assistant must be in place before `services` is moved into the hooks, which keep their own
  // copy of the pointer from then on.
  services.assistant = start_web_assistant(services.data_folder, services.library, services.cloud);
  // Built before the move below, which takes `data_folder` along with the other services.
  const auto path = services.data_folder + "/browser-bridge.json";
  auto hooks = std::make_shared<AppBridgeLink>(std::move(services));
  auto pool = std::make_shared<platform::TaskPool>(bridge_work_threads, "divadi-bridge");
  auto started = browser_bridge::server::start(path, std::move(hooks), browser_test_bind(environment),
                                               browser_bridge::server::unix_seconds,
                                               browser_bridge::server::browser_session(pool));
  if (!started) return {nullptr, started.error().message};
  // Needs the shared state of a started bridge, so it can only follow the error test.
  browser_bridge::server::attach_app((*started)->shared(), app);
  return {std::make_shared<RunningBridge>(std::move(started).value()), {}};
}

}  // namespace app
