/*
 * Checks how the browser bridge comes up: which address texts parse, when the environment may set
 * a test address, and what a start leaves behind. Variables come from a lookup function over a
 * map, so each case states exactly what is set. The start test uses a real folder and real
 * threads, first with a damaged file and then without one.
 */
#include "app/services/bridge_start.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "browser-bridge/server/bridge_threads.hpp"
#include "platform/tests/waiting.hpp"

namespace {

using browser_bridge::server::SocketAddress;

// The returned function owns the map, so it may outlive the argument. An absent name gives
// nullopt, which differs from a variable set to "".
peer::Environment environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// Only numeric addresses with a port, nothing around them.
TEST(BridgeStart, SocketAddressTable) {
  // 65536 is one above the highest port. Brackets are required around an IPv6 address and refused
  // around an IPv4 one.
  const std::pair<const char*, std::optional<SocketAddress>> cases[] = {
      {"127.0.0.1:18000", SocketAddress{"127.0.0.1", 18000}},
      {"[::1]:18000", SocketAddress{"::1", 18000}},
      {"localhost:18000", std::nullopt},
      {"127.0.0.1", std::nullopt},
      {"127.0.0.1:", std::nullopt},
      {"127.0.0.1:65536", std::nullopt},
      {"127.0.0.1:18000 ", std::nullopt},
      {" 127.0.0.1:18000", std::nullopt},
      {"::1:18000", std::nullopt},
      {"[127.0.0.1]:18000", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(app::parse_socket_address(text), expected) << text;
}

// The test address counts only in headless mode, exactly "1".
TEST(BridgeStart, TestBindOnlyWhenHeadless) {
  const std::string bind = "127.0.0.1:18000";
  EXPECT_EQ(app::browser_test_bind(environment({{"DIVADI_BROWSER_TEST_BIND", bind}})), std::nullopt);
  for (const char* headless : {"true", "1 ", ""})
    EXPECT_EQ(
        app::browser_test_bind(environment({{"DIVADI_SHOW_HEADLESS", headless}, {"DIVADI_BROWSER_TEST_BIND", bind}})),
        std::nullopt)
        << headless;
  EXPECT_EQ(app::browser_test_bind(environment({{"DIVADI_SHOW_HEADLESS", "1"}, {"DIVADI_BROWSER_TEST_BIND", bind}})),
            (SocketAddress{"127.0.0.1", 18000}));
}

struct Folder {
  // The process id keeps test runs at the same time out of each other's folder.
  std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("divadi-bridge-start-" + std::to_string(::getpid()));
  Folder() { std::filesystem::create_directories(path); }
  ~Folder() { std::filesystem::remove_all(path); }
};

// A damaged bridge file leaves its text as the start error and the file as
// it was; a good start runs until the state is released.
TEST(BridgeStart, StartErrorOrRunningBridge) {
  Folder folder;
  const auto file = folder.path / "browser-bridge.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // start reads it.
  std::ofstream(file) << "{}";
  const auto env = environment({});
  auto refused = app::start_browser_bridge({folder.path.string()}, env, nullptr);
  EXPECT_EQ(refused.running, nullptr);
  EXPECT_EQ(refused.start_error, "Bruggegevens beschadigd; bestaand vertrouwen is bewaard");
  // Without this the second start would meet the same damaged file.
  std::filesystem::remove(file);

  const int before = browser_bridge::server::live_bridge_threads();
  auto app = std::make_shared<int>(0);
  auto running = app::start_browser_bridge({folder.path.string()}, env, app);
  ASSERT_NE(running.running, nullptr) << running.start_error;
  EXPECT_TRUE(running.start_error.empty());
  EXPECT_TRUE(std::filesystem::exists(file));
  running.running.reset();
  // Threads may end a little after the release, so the count is polled until it is back at its
  // earlier value.
  EXPECT_TRUE(platform::test::eventually([&] { return browser_bridge::server::live_bridge_threads() == before; }));
}

}  // namespace
