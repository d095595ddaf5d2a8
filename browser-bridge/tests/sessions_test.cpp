#include "browser-bridge/local_http/sessions.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/tests/running_bridge.hpp"
#include "core/crypto/sha256.hpp"
#include "core/tests/failing_file_steps.hpp"

namespace browser_bridge::local_http {
namespace {

using testing::test_now;

const std::string token(64, 'a');
const std::string cookie_name = "divadi_local_setlist_v1";

Headers cookies(std::initializer_list<std::string> values) {
  Headers h;
  for (const auto& v : values) h.insert(boost::beast::http::field::cookie, v);
  return h;
}

// The session cookie among others, and every way it is not one.
TEST(SessionCookie, ReadTable) {
  const auto key = core::crypto::sha256_hex(token);
  struct Case {
    const char* name;
    Headers headers;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"after another", cookies({"other=1; " + cookie_name + "=" + token}), key},
      {"in a second header", cookies({"other=1", cookie_name + "=" + token + ";x"}), key},
      {"piece without =", cookies({"flag; " + cookie_name + "=" + token}), key},
      {"given twice", cookies({cookie_name + "=" + token + "; " + cookie_name + "=" + token}), std::nullopt},
      {"twice over two headers", cookies({cookie_name + "=" + token, cookie_name + "=" + token}), std::nullopt},
      {"63 characters", cookies({cookie_name + "=" + token.substr(1)}), std::nullopt},
      {"65 characters", cookies({cookie_name + "=" + token + "a"}), std::nullopt},
      {"not hex", cookies({cookie_name + "=" + std::string(64, 'g')}), std::nullopt},
      {"name in other case", cookies({"DIVADI_local_setlist_v1=" + token}), std::nullopt},
      {"byte above 0x7e in another header", cookies({cookie_name + "=" + token, "x=\xc3\xa9"}), std::nullopt},
      {"no cookie", cookies({}), std::nullopt},
      {"broken UTF-8 before it", cookies({"\xCD; " + cookie_name + "=" + token}), std::nullopt},
      {"broken UTF-8 after it", cookies({cookie_name + "=" + token + " \xE9"}), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(read_cookie(c.headers, cookie_name), c.expected) << c.name;
  const std::string upper(64, 'A');
  EXPECT_EQ(read_cookie(cookies({cookie_name + "=" + upper}), cookie_name), core::crypto::sha256_hex(upper));
}

class Sessions : public ::testing::Test {
 protected:
  testing::RunningBridge running;
  server::BridgeShared& bridge = running.shared;
  std::string store_path = running.folder.path("local-web.json");

  std::string open(const server::LocalAccess& ticket) {
    auto r = open_session(bridge, ticket, test_now);
    return r ? *r : "error: " + r.error().message;
  }
  static Headers with_cookie(const std::string& set_cookie) {
    return cookies({set_cookie.substr(0, set_cookie.find(';'))});
  }
  std::string authenticate(const Headers& h) {
    auto r = authenticate_session(bridge, h, test_now);
    return r ? "" : r.error().message;
  }
};

// Opening gives the cookie; the same ticket again gives the same cookie and
// writes nothing; the cookie then signs requests in.
TEST_F(Sessions, OpenAndAuthenticate) {
  const auto ticket = running.ticket();
  const auto cookie = open(ticket);
  ASSERT_TRUE(cookie.starts_with(cookie_name + "=")) << cookie;
  const auto token_text = cookie.substr(cookie_name.size() + 1, 64);
  EXPECT_EQ(cookie, cookie_name + "=" + token_text + "; Path=/local; HttpOnly; SameSite=Strict; Max-Age=86400");
  EXPECT_EQ(token_text, session_mac(running.bridge.key, ticket.payload));
  const auto written = testing::ScratchFolder::read(store_path);
  EXPECT_EQ(written, sessions_text(running.slot().store));
  EXPECT_EQ(written.find(token_text), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat(store_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::remove(store_path.c_str());
  EXPECT_EQ(open(ticket), cookie);
  EXPECT_NE(::access(store_path.c_str(), F_OK), 0);
  auto session = authenticate_session(bridge, with_cookie(cookie), test_now);
  ASSERT_TRUE(session) << session.error().message;
  EXPECT_EQ(session->key, core::crypto::sha256_hex(token_text));
  EXPECT_EQ(session->ticket, ticket);
  std::string upper = token_text;
  for (auto& c : upper) c = static_cast<char>(std::toupper(c));
  EXPECT_EQ(authenticate(cookies({cookie_name + "=" + upper})), messages::local_session_missing);
  EXPECT_EQ(authenticate(cookies({})), messages::sign_in_locally);
}

// After a logout the ticket is used: it opens no session until it ends.
TEST_F(Sessions, Logout) {
  const auto ticket = running.ticket();
  const auto cookie = open(ticket);
  auto cleared = end_session(bridge, with_cookie(cookie), test_now);
  ASSERT_TRUE(cleared);
  EXPECT_EQ(*cleared, cookie_name + "=; Path=/local; HttpOnly; SameSite=Strict; Max-Age=0");
  const auto store = running.slot().store;
  EXPECT_TRUE(store.sessions.empty());
  const auto claims = testing::local_claims_for(running.bridge);
  EXPECT_EQ(store.used.at(claims.issuer + ":" + claims.id),
            (Used{claims.expires, core::crypto::sha256_hex(ticket.payload)}));
  EXPECT_EQ(testing::ScratchFolder::read(store_path), sessions_text(store));
  EXPECT_EQ(open(ticket), "error: " + std::string(messages::ticket_logged_out));
  EXPECT_EQ(authenticate(with_cookie(cookie)), messages::local_session_missing);
}

// A newer ticket of the same browser replaces the older session; a revoked
// one opens none; a switched-off bridge serves none.
TEST_F(Sessions, ReplaceRevokeSwitchOff) {
  const auto first = open(running.ticket());
  auto newer_claims = testing::local_claims_for(running.bridge);
  newer_claims.id = "99999999-2222-4333-8444-555555555555";
  const auto newer = open(running.ticket(newer_claims));
  EXPECT_NE(first, newer);
  EXPECT_EQ(running.slot().store.sessions.size(), 1u);
  EXPECT_EQ(authenticate(with_cookie(first)), messages::local_session_missing);
  bridge.state.lock()->revoked.push_back({newer_claims.id, newer_claims.issuer, test_now, "", "", ""});
  EXPECT_EQ(authenticate(with_cookie(newer)), messages::local_access_revoked);
  EXPECT_EQ(open(running.ticket(newer_claims)), "error: " + std::string(messages::local_access_revoked));
  bridge.state.lock()->enabled = false;
  EXPECT_EQ(authenticate(with_cookie(newer)), messages::local_bridge_off);
}

server::LocalAccess filler(int i) {
  server::LocalClaims c{1,
                        "id",
                        "browser-" + std::to_string(i),
                        "setlist",
                        "library",
                        false,
                        "n",
                        "s",
                        1,
                        static_cast<std::uint64_t>(test_now + 1000)};
  return {{server::local_claims_text(c), "", "", ""}};
}

std::string hex_key(int i) {
  auto s = std::to_string(i);
  return std::string(64 - s.size(), '0') + s;
}

// A logout whose cookie names no session still prunes and rewrites the
// store; one without a usable cookie writes nothing; a session whose ticket
// no longer reads stays, refused.
TEST_F(Sessions, LogoutOfNoSessionOrADamagedOne) {
  const auto cookie = open(running.ticket());
  bridge.sessions.lock()->store.used["s:old"] = Used{test_now, "d"};
  const auto unknown = cookies({cookie_name + "=" + std::string(64, '0')});
  ASSERT_TRUE(end_session(bridge, unknown, test_now));
  const auto store = running.slot().store;
  EXPECT_FALSE(store.used.contains("s:old"));
  EXPECT_EQ(store.sessions.size(), 1u);
  EXPECT_EQ(testing::ScratchFolder::read(store_path), sessions_text(store));

  std::remove(store_path.c_str());
  ASSERT_TRUE(end_session(bridge, cookies({}), test_now));
  ASSERT_TRUE(end_session(bridge, cookies({cookie_name + "=" + std::string(63, '0')}), test_now));
  EXPECT_NE(::access(store_path.c_str(), F_OK), 0);

  const auto key = read_cookie(with_cookie(cookie), cookie_name);
  bridge.sessions.lock()->store.sessions.at(*key).payload = "{";
  EXPECT_EQ(end_session(bridge, with_cookie(cookie), test_now).error().message, messages::local_session_invalid);
  EXPECT_EQ(running.slot().store.sessions.at(*key).payload, "{");
  EXPECT_NE(::access(store_path.c_str(), F_OK), 0);
}

// A new ticket ends the sessions of its browser and band, but a mixer
// session of the same browser only gives way to its own member's ticket.
TEST_F(Sessions, ReplacementKeepsAnotherPersonsSession) {
  const auto stored = [&](std::string service, std::string member, std::string browser) {
    auto claims = testing::local_claims_for(running.bridge);
    claims.service = std::move(service);
    claims.member = std::move(member);
    claims.browser = std::move(browser);
    return server::LocalAccess{{server::local_claims_text(claims), "", "", ""}};
  };
  {
    auto slot = bridge.sessions.lock();
    slot->store.sessions[hex_key(1)] = stored("mix", "Anna", testing::browser_id);
    slot->store.sessions[hex_key(2)] = stored("setlist", "library", testing::browser_id);
    slot->store.sessions[hex_key(3)] = stored("setlist", "library", "11111111-2222-4333-8444-555555555555");
  }
  ASSERT_TRUE(open(running.ticket()).starts_with(cookie_name));
  const auto sessions = running.slot().store.sessions;
  EXPECT_TRUE(sessions.contains(hex_key(1)));
  EXPECT_FALSE(sessions.contains(hex_key(2)));
  EXPECT_TRUE(sessions.contains(hex_key(3)));
  EXPECT_EQ(sessions.size(), 3u);
}

// The store's limits: 128 sessions, or 512 entries with the used ones.
TEST_F(Sessions, Full) {
  const auto fill = [&](int sessions, int used) {
    auto slot = bridge.sessions.lock();
    slot->store = {};
    for (int i = 0; i < sessions; ++i) slot->store.sessions[hex_key(i)] = filler(i);
    for (int i = 0; i < used; ++i) slot->store.used["s:" + std::to_string(i)] = Used{test_now + 10, "d"};
  };
  fill(128, 0);
  EXPECT_EQ(open(running.ticket()), "error: " + std::string(messages::sessions_full));
  EXPECT_EQ(running.slot().store.sessions.size(), 128u);
  fill(100, 412);
  EXPECT_EQ(open(running.ticket()), "error: " + std::string(messages::sessions_full));
  fill(100, 411);
  EXPECT_TRUE(open(running.ticket()).starts_with(cookie_name));
}

// A failed write leaves the slot and the file as they were.
TEST_F(Sessions, FailedWriteChangesNothing) {
  const auto first = open(running.ticket());
  const auto before = running.slot().store;
  const auto file = testing::ScratchFolder::read(store_path);
  const core::testing::FailingFileSteps failing(core::testing::FileStep::rename, EIO);
  auto other = testing::local_claims_for(running.bridge);
  other.browser = "11111111-2222-4333-8444-555555555555";
  auto r = open_session(bridge, running.ticket(other), test_now, failing);
  EXPECT_EQ(r.error().message, messages::session_not_saved);
  EXPECT_EQ(end_session(bridge, with_cookie(first), test_now, failing).error().message, messages::session_not_saved);
  EXPECT_EQ(running.slot().store, before);
  EXPECT_EQ(testing::ScratchFolder::read(store_path), file);
}

// A slot that holds a load failure answers every session operation with it.
TEST_F(Sessions, LoadFailureInSlot) {
  const auto cookie = open(running.ticket());
  bridge.sessions.lock()->failure = std::string(messages::sessions_damaged);
  EXPECT_EQ(authenticate(with_cookie(cookie)), messages::sessions_damaged);
  EXPECT_EQ(open(running.ticket()), "error: " + std::string(messages::sessions_damaged));
  EXPECT_EQ(end_session(bridge, with_cookie(cookie), test_now).error().message, messages::sessions_damaged);
}

// Pruning drops used entries that end now and sessions with unreadable tickets.
TEST(SessionStore, Prune) {
  LocalWebSessions store;
  store.used["a"] = {100, "d"};
  store.used["b"] = {101, "d"};
  store.sessions[hex_key(1)] = filler(1);
  store.sessions[hex_key(2)] = {{"not claims", "", "", ""}};
  prune_sessions(store, 100);
  EXPECT_EQ(store.used.size(), 1u);
  EXPECT_TRUE(store.used.contains("b"));
  EXPECT_EQ(store.sessions.size(), 1u);
  prune_sessions(store, test_now + 1000);
  EXPECT_TRUE(store.sessions.empty());
}

// Files at start: what loads, and what is refused with the file left as it was.
TEST(SessionStore, Loading) {
  const testing::ScratchFolder folder;
  const auto path = folder.path("local-web.json");
  EXPECT_EQ(*load_sessions(path), LocalWebSessions{});
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  LocalWebSessions many;
  for (int i = 0; i < 129; ++i) many.sessions[hex_key(i)] = filler(i);
  LocalWebSessions crowded;
  for (int i = 0; i < 100; ++i) crowded.sessions[hex_key(i)] = filler(i);
  for (int i = 0; i < 413; ++i) crowded.used[std::to_string(i)] = {1, "d"};
  LocalWebSessions fine = crowded;
  fine.used.erase("0");
  const std::string good = sessions_text(fine);
  const std::string invalid(messages::sessions_invalid);
  const std::string damaged(messages::sessions_damaged);
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"100 and 412", good, ""},
      {"exactly 2 MiB", good + std::string(2'097'152 - good.size(), ' '), ""},
      {"a byte more", good + std::string(2'097'153 - good.size(), ' '), std::string(messages::sessions_too_large)},
      {"version 2", R"({"version":2,"sessions":{},"used":{}})", invalid},
      {"129 sessions", sessions_text(many), invalid},
      {"100 and 413", sessions_text(crowded), invalid},
      {"short key",
       R"({"version":1,"sessions":{"ab":{"payload":"","signature":"","certificate":"","intermediate":""}},"used":{}})",
       invalid},
      {"unknown member", R"({"version":1,"sessions":{},"used":{},"x":1})", damaged},
      {"unknown in used", R"({"version":1,"sessions":{},"used":{"k":{"expires":1,"digest":"d","x":1}}})", damaged},
      {"missing used", R"({"version":1,"sessions":{}})", damaged},
      {"zero bytes", "", damaged},
  };
  for (const auto& c : cases) {
    testing::ScratchFolder::write(path, c.text);
    auto r = load_sessions(path);
    EXPECT_EQ(r ? "" : r.error().message, c.expected) << c.name;
    EXPECT_EQ(testing::ScratchFolder::read(path), c.text) << c.name;
  }
  testing::ScratchFolder::write(path, good);
  EXPECT_EQ(*load_sessions(path), fine);
}

}  // namespace
}  // namespace browser_bridge::local_http
