#include "browser-bridge/server/start.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/app_link.hpp"
#include "browser-bridge/server/bridge_threads.hpp"
#include "browser-bridge/tests/fake_hooks.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "browser-bridge/tests/valid_bundle.hpp"
#include "platform/tests/waiting.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;

const SocketAddress loopback{"127.0.0.1", 0};

struct Start : ::testing::Test {
  testing::ScratchFolder folder;
  std::string path = folder.path("browser-bridge.json");
  std::shared_ptr<testing::FakeHooks> hooks = std::make_shared<testing::FakeHooks>();
  int threads_before = live_bridge_threads();

  core::Result<std::shared_ptr<BridgeGuard>> run(std::uint64_t now = test_now) {
    return start(path, hooks, loopback, [now] { return now; });
  }
  void store(Config config) { ASSERT_TRUE(save_config(path, config, test_now)); }
  // Releasing the guard ends every thread it started.
  void release(std::shared_ptr<BridgeGuard>& guard) {
    guard.reset();
    EXPECT_TRUE(platform::test::eventually([&] { return live_bridge_threads() == threads_before; }));
  }
};

// A first start makes and saves a new identity and runs without a
// certificate; a second start reads it back and makes no new key.
TEST_F(Start, FirstStartMakesTheIdentityOnce) {
  auto guard = run();
  ASSERT_TRUE(guard) << guard.error().message;
  const auto stored = *config_from_text(testing::ScratchFolder::read(path));
  EXPECT_TRUE(stored.enabled);
  EXPECT_TRUE(stored.issued.empty() && stored.revoked.empty() && !stored.identity.bundle);
  EXPECT_EQ(stored.identity.service, "setlist");
  EXPECT_EQ(stored.identity.id.size(), 36u);
  EXPECT_GT(live_bridge_threads(), threads_before);
  EXPECT_EQ(*(*guard)->shared().state.lock(), stored);
  EXPECT_EQ((*guard)->shared().run_id.lock()->size(), 36u);
  EXPECT_EQ(hooks->paused, std::vector<bool>{false});
  EXPECT_EQ(hooks->asked_assets, std::vector<std::string>{"/"});
  EXPECT_TRUE((*guard)->shared().web_ui_present);
  release(*guard);
  EXPECT_EQ(hooks->paused, (std::vector<bool>{false, true}));

  auto again = run();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->shared().state.lock()->identity, stored.identity);
  release(*again);
}

// Releasing the guard ends the threads' rests between passes at once and
// joins them: none is left running when the release returns.
TEST_F(Start, ReleaseJoinsEveryThread) {
  auto guard = run();
  ASSERT_TRUE(guard) << guard.error().message;
  EXPECT_GT(live_bridge_threads(), threads_before);
  guard->reset();
  EXPECT_EQ(live_bridge_threads(), threads_before);
}

// Which grants the hooks hear of as live, and which as withdrawn.
TEST_F(Start, LiveAndWithdrawnGrants) {
  testing::TestBand band;
  const auto bridge = band.issue();
  Config config{testing::bare_identity(bridge)};
  config.enabled = false;
  config.issued = {{"a-ends-now", {"b", "", std::nullopt, test_now}},
                   {"b-live", {"b", "", std::nullopt, test_now + 1}},
                   {"c-revoked-here", {"b", "", std::nullopt, test_now + 1}},
                   {"d-revoked-elsewhere", {"b", "", std::nullopt, test_now + 1}}};
  config.revoked = {{"d-revoked-elsewhere", "other-bridge", test_now, "", "", ""},
                    {"c-revoked-here", bridge.id, test_now, "", "", ""}};
  store(config);
  auto guard = run(test_now);
  ASSERT_TRUE(guard) << guard.error().message;
  EXPECT_EQ(hooks->paused.front(), true);
  using Grants = std::vector<std::pair<std::string, std::vector<std::string>>>;
  EXPECT_EQ(hooks->live_grants, (Grants{{bridge.id, {"b-live", "d-revoked-elsewhere"}}}));
  EXPECT_EQ(hooks->forgotten, (std::vector<std::pair<std::string, std::string>>{{"other-bridge", "d-revoked-elsewhere"},
                                                                                {bridge.id, "c-revoked-here"}}));
  release(*guard);
}

// The stored bundle is checked again, at a second before its leaf ends when
// that is earlier: an expired leaf still starts, a foreign bundle does not.
TEST_F(Start, StoredBundleIsCheckedAgain) {
  testing::TestBand band;
  const auto bridge = band.issue();
  const auto end = *certificate_expiry(bridge.certificate);
  Config config{testing::bare_identity(bridge)};
  config.identity.bundle = testing::bundle_for(band, bridge);
  store(config);
  auto late = run(end + 86'400);
  ASSERT_TRUE(late) << late.error().message;
  release(*late);

  config.identity.bundle->namespace_ = "other-band";
  store(config);
  const auto before = testing::ScratchFolder::read(path);
  auto refused = run();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, messages::not_own_certificate);
  EXPECT_EQ(testing::ScratchFolder::read(path), before);
}

// A file start-up cannot use stays as it is, and nothing runs or reaches
// the app.
TEST_F(Start, UnusableFileIsLeftAlone) {
  const std::pair<std::string, std::string_view> cases[] = {
      {"{}", messages::config_damaged},
      {std::string(2'097'153, ' '), messages::config_too_large},
  };
  for (const auto& [text, message] : cases) {
    testing::ScratchFolder::write(path, text);
    auto r = run();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, message);
    EXPECT_EQ(testing::ScratchFolder::read(path), text);
  }
  EXPECT_EQ(live_bridge_threads(), threads_before);
  EXPECT_TRUE(hooks->paused.empty() && hooks->live_grants.empty() && hooks->asked_assets.empty());
}

// Without a web interface the local sessions are not read: a damaged
// local-web.json matters only when there is something to serve.
TEST_F(Start, LocalSessionsOnlyWithAWebInterface) {
  testing::ScratchFolder::write(local_http::sessions_path(path), "damaged");
  hooks->web_ui = false;
  auto without = run();
  ASSERT_TRUE(without);
  EXPECT_FALSE((*without)->shared().web_ui_present);
  EXPECT_FALSE((*without)->shared().sessions.lock()->failure);
  release(*without);
  hooks->web_ui = true;
  auto with = run();
  ASSERT_TRUE(with);
  EXPECT_EQ((*with)->shared().sessions.lock()->failure, std::string(messages::sessions_damaged));
  release(*with);
}

// The watcher asks nothing while no browser is connected; then the first
// text counts as a change, an equal one does not, none after a text does.
TEST_F(Start, WatcherCountsLiveStateChanges) {
  auto guard = run();
  ASSERT_TRUE(guard);
  auto& shared = (*guard)->shared();
  {
    auto held = hooks->lock();
    hooks->state = "a";
  }
  const auto polls = [&](int n) {
    const int from = hooks->live_state_calls;
    return platform::test::eventually([&] { return hooks->live_state_calls >= from + n; });
  };
  // Nothing polls with no connection; the wait below sees a full round go by.
  EXPECT_FALSE(platform::test::eventually([&] { return hooks->live_state_calls > 0; }, std::chrono::milliseconds(450)));
  shared.connections = 1;
  ASSERT_TRUE(platform::test::eventually([&] { return shared.version == 1; }));
  EXPECT_TRUE(shared.live_state_present);
  ASSERT_TRUE(polls(2));
  EXPECT_EQ(shared.version, 1u);
  {
    auto held = hooks->lock();
    hooks->state.reset();
  }
  ASSERT_TRUE(platform::test::eventually([&] { return shared.version == 2; }));
  EXPECT_FALSE(shared.live_state_present);
  release(*guard);
}

// The app link is weak: it upgrades while the app lives, not after.
TEST_F(Start, AppLinkIsWeak) {
  auto guard = run();
  ASSERT_TRUE(guard);
  auto& shared = (*guard)->shared();
  EXPECT_EQ(attached_app(shared), nullptr);
  auto app = std::make_shared<int>(7);
  attach_app(shared, app);
  EXPECT_EQ(attached_app(shared), app);
  auto second = std::make_shared<int>(8);
  attach_app(shared, second);
  EXPECT_EQ(attached_app(shared), second);
  second.reset();
  EXPECT_EQ(attached_app(shared), nullptr);
  release(*guard);
}

}  // namespace
}  // namespace browser_bridge::server
