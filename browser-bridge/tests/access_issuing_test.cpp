/*
 * Tests how a browser gets access: the answer it receives, what is recorded in memory and in the
 * config file, and the reasons for refusal. Each test starts from the fixture's running bridge,
 * changes its shared state or discovery table, and then asks for a grant at the fixed time
 * test_now. Refusals are compared by message, with an empty text standing for success.
 */
#include "browser-bridge/server/access_issuing.hpp"

#include <gtest/gtest.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/grant_checks.hpp"
#include "browser-bridge/tests/running_bridge.hpp"
#include "core/tests/failing_file_steps.hpp"

namespace browser_bridge::server {
namespace {

using testing::test_now;

class AccessIssuing : public ::testing::Test {
 protected:
  testing::RunningBridge running;
  BridgeShared& bridge = running.shared;
  testing::BrowserKey browser;

  // Browser id, key and time are fixed, so a test varies only the device name and the file steps.
  // Passing other steps lets a test make the save fail.
  core::Result<core::json::Value> grant(std::string_view name = "Telefoon",
                                        const core::files::FileSteps& steps = core::files::system_file_steps()) {
    return grant_browser_access(bridge, testing::browser_id, browser.public_key, name, std::nullopt, test_now, steps);
  }
  // Success and refusal both become a text, so one EXPECT_EQ covers either. A successful call also
  // leaves its grant recorded, which counts in later calls of the same test.
  std::string error(std::string_view name = "Telefoon") {
    auto r = grant(name);
    return r ? "" : r.error().message;
  }
  void discover(const std::string& key, BridgeEndpoint e) { (*bridge.discovery.lock())[key] = std::move(e); }
  // An endpoint that belongs to the band, because it copies root and namespace from this bridge's
  // own bundle. Tests spoil one field to get an endpoint that must be left out.
  BridgeEndpoint band_endpoint(std::string id) {
    const auto& bundle = *bridge.state.lock()->identity.bundle;
    return {std::move(id), "h", 17770, "setlist", bundle.root_hash, bundle.namespace_, {{192, 168, 1, 9}}};
  }
};

// The answer: a grant that passes the check, recorded and saved, and this
// bridge first among the band's endpoints.
TEST_F(AccessIssuing, Answer) {
  discover("b", band_endpoint("22222222-3333-4444-8555-666666666666"));
  // This bridge's own entry must not appear a second time, since the answer already puts the
  // bridge first. With "c" dropped for its root, two endpoints remain: this bridge and "b".
  discover("a", band_endpoint(running.bridge.id));
  auto other_root = band_endpoint("33333333-3333-4444-8555-666666666666");
  other_root.root = "other";
  discover("c", other_root);
  auto answer = grant("Telefoon van Anna");
  ASSERT_TRUE(answer) << answer.error().message;
  const auto grant_value = (*answer)["grant"];
  const auto checked = verify_grant(*grant_from_json(grant_value), bridge.state.lock()->identity, test_now);
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ((*answer)["root"], std::string(64, 'r'));
  EXPECT_EQ((*answer)["namespace"], "band-namespace");
  const auto& endpoints = (*answer)["endpoints"];
  ASSERT_EQ(endpoints.size(), 2u);
  EXPECT_EQ(endpoints[0], core::json::Value({{"id", running.bridge.id},
                                             {"host", running.bridge.host},
                                             {"port", 17770},
                                             {"service", "setlist"},
                                             {"root", std::string(64, 'r')},
                                             {"namespace", "band-namespace"}}));
  EXPECT_EQ(endpoints[1]["id"], "22222222-3333-4444-8555-666666666666");
  const auto config = running.config();
  // The expected record takes its key and expiry from the checked grant, so what the browser holds
  // and what the bridge recorded must agree.
  EXPECT_EQ(config.issued.at(checked->id),
            (Issued{testing::browser_id, "Telefoon van Anna", std::nullopt, checked->expires}));
  // Parsing the saved file must give the same config as memory holds.
  EXPECT_EQ(*config_from_text(testing::ScratchFolder::read(bridge.path)), config);
}

// Device names: 80 characters of any width pass, 81 and control characters do not.
TEST_F(AccessIssuing, Names) {
  std::string eighty;
  // Two bytes for one character: 80 of them are 160 bytes, so a limit counted in bytes would
  // refuse this name.
  for (int i = 0; i < 80; ++i) eighty += "\xc3\xa9";
  EXPECT_EQ(error(eighty), "");
  EXPECT_EQ(error(eighty + "e"), messages::device_name_invalid);
  EXPECT_EQ(error("a\tb"), messages::device_name_invalid);
  EXPECT_EQ(error("a\x7f"), messages::device_name_invalid);
  // These two bytes are U+0085, a control character outside ASCII, so a check on single bytes
  // below 0x20 would miss it.
  EXPECT_EQ(error("a\xc2\x85"), messages::device_name_invalid);
  EXPECT_EQ(error(""), "");
}

// 128 live grants at most, counted before the bundle; ended ones do not count.
TEST_F(AccessIssuing, Limit) {
  {
    auto state = bridge.state.lock();
    // These 127 expire after test_now and count as live, leaving room for exactly one more.
    for (int i = 0; i < 127; ++i) state->issued["g" + std::to_string(i)] = Issued{"b", "", {}, test_now + 10};
    // An expiry equal to test_now already counts as ended.
    state->issued["ended"] = Issued{"b", "", {}, test_now};
  }
  EXPECT_EQ(error(), "");
  // 127 plus the new grant make 128, so the ended one is no longer in the config.
  EXPECT_EQ(running.config().issued.size(), 128u);
  EXPECT_EQ(error(), messages::too_many_links);
  // With both the limit reached and the bundle missing, the limit's message must win; only after
  // the grants are cleared does the missing bundle show.
  bridge.state.lock()->identity.bundle.reset();
  EXPECT_EQ(error(), messages::too_many_links);
  bridge.state.lock()->issued.clear();
  EXPECT_EQ(error(), messages::web_bridge_not_set_up);
}

// Refusals that leave memory and file as they were: a failed save, and a
// TLS web server that does not listen yet.
TEST_F(AccessIssuing, NothingRecordedOnRefusal) {
  const core::testing::FailingFileSteps failing(core::testing::FileStep::rename, EIO);
  EXPECT_EQ(grant("x", failing).error().message, messages::config_not_saved);
  EXPECT_TRUE(running.config().issued.empty());
  bridge.server_port = 0;
  EXPECT_EQ(error(), messages::web_bridge_starting);
  EXPECT_TRUE(running.config().issued.empty());
  // No config file exists at the path, so neither refused grant left one behind.
  EXPECT_NE(::access(bridge.path.c_str(), F_OK), 0);
}

// The band's endpoints: matching ones only, at most 64, in table order.
TEST_F(AccessIssuing, Endpoints) {
  for (int i = 0; i < 70; ++i) {
    char key[8];
    // Zero padding makes key order equal number order, as unpadded "k10" would sort before "k2".
    std::snprintf(key, sizeof key, "k%03d", i);
    discover(key, band_endpoint("id-" + std::to_string(i)));
  }
  auto other_service = band_endpoint("mix");
  other_service.service = "mix";
  // The key "a" sorts before "k000", so an endpoint of the wrong service that slipped through
  // would take place 1 from "id-0".
  discover("a", other_service);
  auto answer = grant();
  ASSERT_TRUE(answer);
  // This bridge plus 64 from the table; "id-64" to "id-69" fall off the end.
  EXPECT_EQ((*answer)["endpoints"].size(), 65u);
  EXPECT_EQ((*answer)["endpoints"][1]["id"], "id-0");
  EXPECT_EQ((*answer)["endpoints"][64]["id"], "id-63");
}

}  // namespace
}  // namespace browser_bridge::server
