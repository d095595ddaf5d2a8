/*
 * Drives a running bridge's local HTTP port from outside, mostly with the curl command, whose
 * printed answer is split into status, headers and body. The usual path is a signed ticket posted
 * to `/local/session`, a cookie kept in a jar, and then status, profile or WebSocket requests that
 * rely on that session until a logout ends it. The tests also read and change the bridge's shared
 * state, such as its ports and connection count, while its own threads are using it. Profile tests
 * plug in hooks that can hold back the app's answer, and the socket tests use Beast or a raw
 * client instead of curl.
 */
#include "browser-bridge/local_http/local_api_thread.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <openssl/ecdsa.h>
#include <sys/stat.h>

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>

#include "browser-bridge/local_http/local_discovery.hpp"
#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/bridge_status.hpp"
#include "browser-bridge/server/session_driver.hpp"
#include "browser-bridge/server/start.hpp"
#include "browser-bridge/tests/bridge_fixture.hpp"
#include "browser-bridge/tests/live_bridge.hpp"
#include "browser-bridge/tests/shell_command.hpp"
#include "browser-bridge/tests/silent_browser.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::local_http {
namespace {

using testing::Output;
using testing::run;

// A file that cannot be opened reads as empty text, so a check for expected content fails instead
// of throwing.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One answer of curl -i: status code, headers as sent, body.
struct Answer {
  // Stays 0 when no HTTP answer came, for instance after a failed connection, so that any expected
  // status fails.
  int status = 0;
  std::string headers;
  std::string body;

  // Compares up to the line's end, so a longer value does not pass for a shorter one. Case counts,
  // in the name too.
  [[nodiscard]] bool has(std::string_view header_line) const {
    return headers.find(std::string(header_line) + "\r\n") != std::string::npos;
  }
  // Gives the first header of this name, or empty text when there is none, so an absent header and
  // an empty one look alike. The line break in front keeps a name from matching inside another
  // header; the status line makes sure that even the first header has one.
  [[nodiscard]] std::string header(std::string_view name) const {
    const auto at = headers.find("\r\n" + std::string(name) + ": ");
    if (at == std::string::npos) return {};
    // The 4 covers the line break before the name and the colon and space after it: for `Allow`
    // the value begins 5 + 4 = 9 characters past the match.
    const auto start = at + name.size() + 4;
    return headers.substr(start, headers.find("\r\n", start) - start);
  }
};

Answer answer_of(const std::string& text) {
  Answer a;
  const auto split = text.find("\r\n\r\n");
  // Keeps the line break of the last header, which `has` and `header` need to find where its value
  // ends. The split is at the first empty line, so an interim answer such as 100 Continue would be
  // taken for the real one.
  a.headers = text.substr(0, split == std::string::npos ? text.size() : split + 2);
  if (split != std::string::npos) a.body = text.substr(split + 4);
  // The status line's prefix is 9 characters long, and the three digits of the code follow it.
  if (text.starts_with("HTTP/1.1 ")) a.status = std::stoi(text.substr(9, 3));
  return a;
}

// Wraps the ticket as the body that `/local/session` reads; the writer adds to the text begun
// here, and the last brace closes the outer object.
std::string admission(const server::LocalAccess& ticket) {
  std::string text = R"({"ticket":)";
  server::write_local_access(ticket, text);
  return text + "}";
}

// A bridge of its own for each test, with the local API listening. The members are built in the
// order they stand in: the port needs the running bridge, the base address needs the port, and the
// origin needs the base. Moving one above what it uses would read an unbuilt member.
struct LocalApi : ::testing::Test {
  explicit LocalApi(server::BrowserSession session = server::end_at_once(),
                    std::shared_ptr<testing::FakeHooks> hooks = std::make_shared<testing::FakeHooks>())
      : live(server::SocketAddress{"127.0.0.1", 0}, std::move(session), testing::band_of_now(),
             testing::LeafKnobs{}.id, std::move(hooks)) {}

  testing::LiveBridge live;
  std::uint16_t port = wait_for_port();
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  std::string origin = "Origin: " + base;
  std::string jar = live.folder.path("cookies.txt");
  std::string store = live.folder.path("local-web.json");

  // The local API gets its port on the bridge's own threads, some time after the start, so this
  // waits for the main server and then for the local port. If the wait runs out the port stays 0
  // and the test's requests fail.
  std::uint16_t wait_for_port() {
    (void)live.port();
    (void)platform::test::eventually([this] { return live.shared().local_port != 0; });
    return static_cast<std::uint16_t>(live.shared().local_port);
  }

  // Options and path go into a shell command as they are, so a caller has to quote what the shell
  // would change, and a path must not hold a single quote. The time limit turns a request that
  // hangs into a failed check.
  Answer curl(const std::string& options, const std::string& path) {
    // Without `Expect: 100-continue`, which browsers never send.
    const auto out = run("curl -sS -i --max-time 20 -H 'Expect:' " + options + " '" + base + path + "'");
    return answer_of(out.text);
  }
  // Sends the ticket from a file, so its JSON reaches the bridge byte for byte without shell
  // quoting. `-c` saves the cookie in the jar, where later requests with `-b` find it.
  Answer post_ticket(const server::LocalAccess& ticket, const std::string& more = {}) {
    const auto body = live.folder.path("admission.json");
    testing::ScratchFolder::write(body, admission(ticket));
    return curl("-c " + jar + " -H '" + origin + "' -H 'Content-Type: application/json' --data-binary @" + body +
                    " " + more,
                "/local/session");
  }
  // The cookie value of a fresh session.
  std::string sign_in() {
    const auto cookie = post_ticket(ticket()).header("Set-Cookie");
    // Keeps `name=value` and drops the attributes, which is the form a Cookie header takes. It is
    // empty when the sign-in was refused.
    return cookie.substr(0, cookie.find(';'));
  }
  // `id`: the ticket's own, when not the fixture's.
  server::LocalAccess ticket(std::string browser = testing::browser_id, std::string id = {}) const {
    // Starts from claims that fit this bridge and replaces what has to match the live one: the
    // namespace from its bundle and the times from the real clock.
    auto claims = testing::local_claims_for(live.bridge);
    claims.browser = std::move(browser);
    if (!id.empty()) claims.id = std::move(id);
    claims.namespace_ = live.shared().state.lock()->identity.bundle->namespace_;
    // Issued a minute ago and good for an hour more, so the ticket is valid whenever the test gets
    // to it. The session cookie's lifetime is checked against this hour.
    claims.issued = server::unix_seconds() - 60;
    claims.expires = server::unix_seconds() + 3600;
    return testing::sign_ticket(*live.band, live.bridge, server::local_claims_text(claims));
  }
};

// Spelled with the capitals the server sends, since `has` compares case.
const std::string security_headers[] = {"Cache-Control: no-store", "x-content-type-options: nosniff",
                                        "referrer-policy: no-referrer", "x-frame-options: DENY"};

TEST_F(LocalApi, RouterAnswers) {
  const auto page = curl("", "/");
  EXPECT_EQ(page.status, 200) << page.headers;
  EXPECT_EQ(page.body, "<!doctype html>");
  for (const auto& h : security_headers) EXPECT_TRUE(page.has(h)) << h << page.headers;
  EXPECT_EQ(page.header("Content-Type"), "text/html");

  // `-I` sends a HEAD request, which has to announce the length of the body but not send it.
  const auto head = curl("-I", "/local/status");
  EXPECT_EQ(head.status, 200) << head.headers;
  EXPECT_NE(head.header("Content-Length"), "");
  EXPECT_EQ(head.body, "");

  // A method the route does not take is answered with `Allow` and an empty body, before the step
  // that adds the frame header.
  const auto post_status = curl("-X POST -d x", "/local/status");
  EXPECT_EQ(post_status.status, 405);
  EXPECT_EQ(post_status.header("Allow"), "GET, HEAD");
  EXPECT_EQ(post_status.body, "");
  EXPECT_FALSE(post_status.has("x-frame-options: DENY"));
  EXPECT_EQ(curl("", "/local/session").header("Allow"), "POST");

  // An unknown name under `/local/` falls through to the file route, so it gets that route's JSON
  // 404.
  const auto unknown = curl("", "/local/nothing");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, R"({"error":"Onbekend lokaal bestand","ready":false})");
  EXPECT_EQ(curl("-X POST", "/index.html").body, R"({"error":"Gebruik GET","ready":false})");

  const auto other_host = curl("-H 'Host: localhost:" + std::to_string(port) + "'", "/");
  EXPECT_EQ(other_host.status, 403);
  EXPECT_EQ(other_host.body, R"({"error":"Lokaal brugadres niet toegestaan","ready":false})");

  const auto text = curl("-H '" + origin + "' -H 'Content-Type: text/plain' -d '{}'", "/local/session");
  EXPECT_EQ(text.status, 415);
  EXPECT_EQ(text.body, "Expected request with `Content-Type: application/json`");
  // Broken UTF-8 in the type gets the same answer, not a dropped connection.
  for (const std::string type : {"\xE9", "application/json\xCD", "\xC2"}) {
    // curl reads the header from a file here, so the raw bytes need not survive the shell.
    const auto header = live.folder.path("type.txt");
    testing::ScratchFolder::write(header, "Content-Type: " + type + "\n");
    const auto broken = curl("-H '" + origin + "' -H @" + header + " -d '{}'", "/local/session");
    EXPECT_EQ(broken.status, 415) << broken.headers;
    EXPECT_EQ(broken.body, text.body);
  }

  const auto big = live.folder.path("big.json");
  // One byte more than 32 KiB. The text is only spaces and so not JSON, yet the answer is 413 and
  // not 400: size is judged before content.
  testing::ScratchFolder::write(big, std::string(32'769, ' '));
  const auto too_large = curl("-H '" + origin + "' -H 'Content-Type: application/json' --data-binary @" + big,
                              "/local/session");
  EXPECT_EQ(too_large.status, 413);
  EXPECT_TRUE(too_large.body.starts_with("Failed to buffer the request body")) << too_large.body;
}

// Open, status, logout and the ticket again, as a browser with a cookie jar.
TEST_F(LocalApi, SessionWithCookieJar) {
  const auto ticket = this->ticket();
  const auto opened = post_ticket(ticket);
  ASSERT_EQ(opened.status, 200) << opened.headers << opened.body;
  EXPECT_EQ(opened.body, R"({"authenticated":true,"member":null,"ready":true,"service":"setlist","writable":false})");
  for (const auto& h : security_headers) EXPECT_TRUE(opened.has(h)) << h;
  EXPECT_EQ(opened.header("Access-Control-Allow-Origin"), "");
  const auto cookie = opened.header("Set-Cookie");
  const std::string name = "divadi_local_setlist_v1=";
  ASSERT_TRUE(cookie.starts_with(name)) << cookie;
  // The cookie's value is 64 characters long; everything after it is attributes.
  const auto value = cookie.substr(name.size(), 64);
  const auto attributes = cookie.substr(name.size() + 64);
  EXPECT_TRUE(attributes.starts_with("; Path=/local; HttpOnly; SameSite=Strict; Max-Age=")) << cookie;
  // Max-Age is the last attribute, so the number follows the last equals sign.
  const auto max_age = std::stoul(attributes.substr(attributes.rfind('=') + 1));
  // The cookie lives as long as the ticket has left. The ticket was made with 3600 seconds to go,
  // so a sign-in two seconds later gives 3598; the lower bound leaves room for a slow machine.
  EXPECT_GT(max_age, 3500u);
  EXPECT_LE(max_age, 3600u);

  struct stat info {};
  ASSERT_EQ(::stat(store.c_str(), &info), 0);
  // Only the owner may read or write the session store.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const auto stored = read_file(store);
  // The store holds the SHA-256 of the cookie's value and not the value, so the file alone does
  // not give a usable cookie.
  EXPECT_NE(stored.find(core::crypto::sha256_hex(value)), std::string::npos);
  EXPECT_EQ(stored.find(value), std::string::npos);

  // The same ticket again: the same cookie, the file untouched.
  struct timespec old_times[2] = {{0, 0}, {0, 0}};
  // Sets the file's time back to 1970, so that any later write would show as a newer time, even
  // one within the same second.
  ASSERT_EQ(::utimensat(AT_FDCWD, store.c_str(), old_times, 0), 0);
  const auto again = post_ticket(ticket);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.header("Set-Cookie").substr(0, name.size() + 64), name + value);  // Max-Age may have ticked
  ASSERT_EQ(::stat(store.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 0);

  // The whole body is compared as text, so member order counts. Signed in, it also names the
  // bridge: its id, namespace and root hash.
  const auto signed_in = curl("-b " + jar, "/local/status");
  const auto& identity = live.shared().state.lock()->identity;
  EXPECT_EQ(signed_in.body, R"({"authenticated":true,"id":")" + identity.id + R"(","member":null,"namespace":")" +
                                identity.bundle->namespace_ + R"(","protocol":"divadi-local-browser-1","ready":true,"root":")" +
                                identity.bundle->root_hash + R"(","service":"setlist","writable":false})");

  // Refused without touching the session or the cookie, which is why the proper logout below still
  // finds someone signed in.
  const auto no_origin = curl("-b " + jar + " -X POST", "/local/logout");
  EXPECT_EQ(no_origin.status, 403);
  EXPECT_EQ(no_origin.header("Set-Cookie"), "");

  // `-b` sends the cookie, and `-c` lets the answer's `Max-Age=0` remove it from the jar.
  const auto out = curl("-b " + jar + " -c " + jar + " -X POST -H '" + origin + "'", "/local/logout");
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.body, R"({"authenticated":false,"ready":true})");
  EXPECT_EQ(out.header("Set-Cookie"), "divadi_local_setlist_v1=; Path=/local; HttpOnly; SameSite=Strict; Max-Age=0");
  // The jar has dropped the cookie, so it is sent by hand: the bridge itself has to have forgotten
  // the session, not just the browser.
  EXPECT_TRUE(curl("-H 'Cookie: " + name + value + "'", "/local/status").body.starts_with(R"({"authenticated":false,)"));

  // The ticket has most of its hour left, but a logout uses it up; otherwise anyone still holding
  // it could reopen the session.
  const auto refused = post_ticket(ticket);
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.body, R"({"error":"Dit lokale ticket is uitgelogd; meld opnieuw online aan","ready":false})");
  EXPECT_EQ(refused.header("Set-Cookie"), "");
}

// Host and Origin of a session opening, each refused with nothing written.
TEST_F(LocalApi, SessionHostAndOrigin) {
  const std::string p = std::to_string(port);
  struct Case {
    const char* name;
    std::string headers;
    std::string_view error;
  };
  // The `localhost` row has a Host and Origin that agree with each other, yet Host is judged first
  // and gives its own error. Origin is compared as exact text, so a trailing slash, another scheme
  // or another port fails, and so does the right value sent twice.
  const Case cases[] = {
      {"no Origin", "", messages::open_local_page},
      {"localhost", "-H 'Host: localhost:" + p + "' -H 'Origin: http://localhost:" + p + "'",
       messages::local_address_refused},
      {"other port", "-H 'Origin: http://127.0.0.1:1'", messages::open_local_page},
      {"trailing slash", "-H '" + origin + "/'", messages::open_local_page},
      {"https", "-H 'Origin: https://127.0.0.1:" + p + "'", messages::open_local_page},
      {"two", "-H '" + origin + "' -H '" + origin + "'", messages::open_local_page},
  };
  const auto body = live.folder.path("admission.json");
  // The ticket is a good one, so only the headers can be the cause of a refusal.
  testing::ScratchFolder::write(body, admission(ticket()));
  for (const auto& c : cases) {
    const auto refused = curl(c.headers + " -H 'Content-Type: application/json' --data-binary @" + body, "/local/session");
    EXPECT_EQ(refused.status, 403) << c.name;
    EXPECT_EQ(refused.body, R"({"error":")" + std::string(c.error) + R"(","ready":false})") << c.name;
  }
  struct stat info {};
  // The store is written only when a session opens, so after refusals alone it must not exist.
  EXPECT_NE(::stat(store.c_str(), &info), 0);
}

// Turns a signature of two 32-byte numbers set side by side into the DER form that the openssl
// command reads. The input must hold at least 64 bytes; the caller checks its length first.
std::vector<std::uint8_t> der_signature(const std::vector<std::uint8_t>& fixed) {
  ECDSA_SIG* sig = ECDSA_SIG_new();
  // The signature object takes over both numbers, so freeing it frees them too; freeing them
  // separately would be a double free.
  ECDSA_SIG_set0(sig, BN_bin2bn(fixed.data(), 32, nullptr), BN_bin2bn(fixed.data() + 32, 32, nullptr));
  unsigned char* out = nullptr;
  // With a null pointer passed in, OpenSSL allocates the buffer itself. It has to be given back
  // with `OPENSSL_free` once its bytes are copied.
  const int length = i2d_ECDSA_SIG(sig, &out);
  std::vector<std::uint8_t> der(out, out + length);
  OPENSSL_free(out);
  ECDSA_SIG_free(sig);
  return der;
}

// openssl verifies the answer's signature over the tag, a NUL byte and the
// payload with the answer's own key, which is the bridge's.
TEST_F(LocalApi, DiscoveryIsSignedByTheBridgeKey) {
  const std::string nonce = "0f8e2c1a-4b3d-4e5f-8a9b-0c1d2e3f4a5b";
  const auto found = curl("-H 'Origin: https://divadi.nl'", "/local/discover?nonce=" + nonce);
  ASSERT_EQ(found.status, 200) << found.headers << found.body;
  // The answer names the one origin it is meant for, and `Vary` keeps a cache from handing it to
  // another.
  EXPECT_EQ(found.header("Access-Control-Allow-Origin"), "https://divadi.nl");
  EXPECT_EQ(found.header("Vary"), "Origin");
  const auto answer = core::json::Value::parse(found.body);
  // The payload is JSON inside a JSON string. The signature covers exactly these bytes, so the
  // text is kept as received; parsing and writing it again could change it and break the check.
  const auto payload_text = answer.at("payload").get<std::string>();
  const auto payload = core::json::Value::parse(payload_text);
  EXPECT_EQ(payload.at("nonce"), nonce);
  EXPECT_EQ(payload.at("protocol"), "divadi-local-discovery-1");
  EXPECT_EQ(payload.size(), 8u);
  const auto key = core::text::base64_decode(payload.at("public_key").get<std::string>());
  ASSERT_TRUE(key);
  EXPECT_EQ(key->size(), 91u);
  const auto expected_key = public_key_der(live.shared().state.lock()->identity.key);
  // The key in the answer proves nothing by itself, since any key can verify its own signature; it
  // has to equal the bridge's.
  EXPECT_EQ(*key, *expected_key);

  const auto signature = core::text::base64_decode(answer.at("signature").get<std::string>());
  ASSERT_TRUE(signature);
  // `der_signature` reads two halves of 32 bytes, so the length is settled before it is called.
  ASSERT_EQ(signature->size(), 64u);
  const auto der = der_signature(*signature);
  testing::ScratchFolder::write(live.folder.path("key.der"), std::string(key->begin(), key->end()));
  testing::ScratchFolder::write(live.folder.path("sig.der"), std::string(der.begin(), der.end()));
  // The NUL is added as a counted string, because a literal turned into a string would end at it.
  testing::ScratchFolder::write(live.folder.path("message"), "divadi-local-discovery-1" + std::string(1, '\0') + payload_text);
  const auto verified = run("openssl dgst -sha256 -keyform DER -verify " + live.folder.path("key.der") +
                            " -signature " + live.folder.path("sig.der") + " " + live.folder.path("message"));
  EXPECT_EQ(verified.status, 0) << verified.text;
  EXPECT_NE(verified.text.find("Verified OK"), std::string::npos) << verified.text;

  // No Origin, an Origin with a trailing slash, and a nonce of the wrong form: without its first
  // character and with `x0` added it is 37 characters instead of 36. The query reads well in each,
  // so the answer is 403.
  for (const auto& [headers, target] : std::vector<std::pair<std::string, std::string>>{
           {"", "/local/discover?nonce=" + nonce},
           {"-H 'Origin: https://divadi.nl/'", "/local/discover?nonce=" + nonce},
           {"-H 'Origin: https://divadi.nl'", "/local/discover?nonce=" + nonce.substr(1) + "x0"},
       }) {
    const auto refused = curl(headers, target);
    EXPECT_EQ(refused.status, 403) << headers << target;
    EXPECT_EQ(refused.body, R"({"error":"Lokale ontdekking niet toegestaan","ready":false})");
    // Without this header the browser keeps even the refusal from a page of another origin.
    EXPECT_EQ(refused.header("Access-Control-Allow-Origin"), "");
  }
  // An extra parameter makes the query itself unreadable, which gives 400 instead of the 403
  // above.
  EXPECT_EQ(curl("-H 'Origin: https://divadi.nl'", "/local/discover?nonce=" + nonce + "&x=1").status, 400);
}

// The relay's own checks, then the app's refusal as 502.
TEST_F(LocalApi, MemberProfileRelay) {
  post_ticket(ticket());
  const auto signed_in = "-b " + jar + " -H '" + origin + "' ";
  const auto refused = curl(signed_in, "/local/member-profile");
  EXPECT_EQ(refused.status, 502);
  EXPECT_EQ(refused.body, R"({"error":"Profiel ontbreekt","ready":false})");
  const auto head = curl(signed_in + "-I", "/local/member-profile");
  EXPECT_EQ(head.status, 405);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(curl(signed_in + "-d x", "/local/member-profile").header("Allow"), "GET, HEAD, PUT");
  // `-X GET` with `-d` sends a GET that has a body, which curl would otherwise turn into a POST.
  EXPECT_EQ(curl(signed_in + "-X GET -d x", "/local/member-profile").body,
            R"({"error":"GET bevat geen profielgegevens","ready":false})");
  // Two JSON values in a row are not one document, so the relay refuses them itself and the app's
  // 502 does not appear.
  EXPECT_EQ(curl(signed_in + "-X PUT -d '{} {}'", "/local/member-profile").body,
            R"({"error":"Profielgegevens zijn ongeldig","ready":false})");
  EXPECT_EQ(curl("-H '" + origin + "'", "/local/member-profile").body,
            R"({"error":"Meld je eerst lokaal aan","ready":false})");
  // A page's own read comes without Origin; a write without it is refused.
  EXPECT_EQ(curl("-b " + jar + " ", "/local/member-profile").status, 502);
  EXPECT_EQ(curl("-b " + jar + " -X PUT -d '{}'", "/local/member-profile").status, 403);
}

// The app's side of both profile routes: it keeps what it was handed and
// answers `answer`; while `held` it waits for `release` first.
class ProfileHooks : public testing::FakeHooks {
 public:
  // A fixed good answer with no ticket or request to note; `called` still records an empty entry
  // for each, which keeps the two lists in step.
  core::Result<core::json::Value> member_profile(const server::Claims&, const server::ProfileRequest&) override {
    return called(core::json::Value{{"status", 200}, {"value", {{"name", "Anna"}}}}, nullptr);
  }
  core::Result<core::json::Value> profile_snapshot(const server::Claims&,
                                                   const std::optional<server::VerifiedTicket>& ticket,
                                                   const core::json::Value& request) override {
    // The answer is fetched under the lock before `called` takes that lock again; fetching it
    // inside would deadlock, as the mutex is not recursive. It also means that a held call keeps
    // the answer it came in with.
    return called(answer(), ticket ? &ticket->payload : nullptr, request);
  }

  // To be called before the request it should catch. Setting the count back to zero makes
  // `wait_for_call` wait for a new call and not report an earlier one.
  void hold() {
    std::lock_guard held(mutex_);
    held_ = true;
    calls_ = 0;
  }
  void release() {
    std::lock_guard held(mutex_);
    held_ = false;
    // Wakes all waiters, because the test and the bridge's threads wait on this one variable for
    // different conditions.
    changed_.notify_all();
  }
  // Gives false after 20 seconds without a call, so the test fails with a clear cause.
  [[nodiscard]] bool wait_for_call() {
    std::unique_lock held(mutex_);
    return changed_.wait_for(held, std::chrono::seconds(20), [this] { return calls_ > 0; });
  }

  // The bridge's threads call the hooks while the test reads and changes
  // these, so they go through the lock.
  void set_answer(core::Result<core::json::Value> value) {
    std::lock_guard held(mutex_);
    answer_ = std::move(value);
  }
  [[nodiscard]] std::vector<core::json::Value> requests() {
    std::lock_guard held(mutex_);
    return requests_;
  }
  [[nodiscard]] std::vector<std::string> tickets() {
    std::lock_guard held(mutex_);
    return tickets_;
  }

 private:
  core::Result<core::json::Value> answer() {
    std::lock_guard held(mutex_);
    return answer_;
  }
  // Notes the call before it waits, so the test can see that the app was reached while its answer
  // is still held back. The lock is let go during the wait; otherwise `release` could never get
  // in.
  core::Result<core::json::Value> called(core::Result<core::json::Value> out, const std::string* ticket,
                                         core::json::Value request = nullptr) {
    std::unique_lock held(mutex_);
    requests_.push_back(std::move(request));
    tickets_.push_back(ticket ? *ticket : "");
    ++calls_;
    changed_.notify_all();
    // Passes at once when nothing is held, which is the usual case.
    changed_.wait(held, [this] { return !held_; });
    return out;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int calls_ = 0;
  core::Result<core::json::Value> answer_ = core::json::Value{{"confirmed", {{"revision", 3}}}};
  std::vector<core::json::Value> requests_;
  std::vector<std::string> tickets_;
};

// Hooks whose every front-end file is 8 MiB of numbered lines: more than a
// socket takes at once.
class LargeFileHooks : public testing::FakeHooks {
 public:
  // The same page for whatever path is asked, so the test can simply fetch `/`.
  std::optional<platform::WebFile> asset(std::string_view) override { return platform::WebFile{"text/html", bytes}; }

  // Each line is different, so a piece that is lost, repeated or out of order changes the text; a
  // run of equal bytes would hide a swap.
  static std::string numbered_lines() {
    std::string text;
    // Stops after the line that reaches 8 MiB, so the length can be a few bytes over. The test
    // therefore compares with the real size.
    for (int n = 0; text.size() < 8 * 1024 * 1024; ++n) text += std::to_string(n) + "\n";
    return text;
  }
  const std::string bytes = numbered_lines();
};

// A base class so that the hooks exist in time: bases are built before members, and a hooks member
// of the fixture would still be unbuilt when `LocalApi` is handed it.
struct LargeFileHooksFirst {
  std::shared_ptr<LargeFileHooks> hooks = std::make_shared<LargeFileHooks>();
};

// The order of the bases matters: the hooks have to stand before `LocalApi`, which starts the
// bridge with them.
struct LocalLargeAnswer : LargeFileHooksFirst, LocalApi {
  LocalLargeAnswer() : LocalApi(server::end_at_once(), hooks) {}
};

// A browser that reads slowly gets a large answer whole and in order, the
// part the socket took at once and the rest after it, on a connection that
// then serves its next request.
TEST_F(LocalLargeAnswer, ComesWholeToASlowReader) {
  // At 16 MiB a second the page takes about half a second: slow enough to fill the socket, and far
  // from curl's limit of 20 seconds.
  const auto page = curl("--limit-rate 16M", "/");
  EXPECT_EQ(page.status, 200) << page.headers;
  EXPECT_EQ(page.header("Content-Length"), std::to_string(hooks->bytes.size()));
  // Compared inside `EXPECT_TRUE`, so that a failure prints the size and not 8 MiB of text.
  EXPECT_TRUE(page.body == hooks->bytes) << page.body.size();

  // Both addresses go to one curl command, which can then use the same connection again. `-w`
  // prints a code and a size after each transfer, so the text reads as 200, the page's size, 200
  // and the status answer's size, which is left open.
  const auto twice = run("curl -sS --limit-rate 16M --max-time 20 -o /dev/null -w '%{http_code} %{size_download} ' '" +
                         base + "/' -o /dev/null '" + base + "/local/status'");
  EXPECT_TRUE(twice.text.starts_with("200 " + std::to_string(hooks->bytes.size()) + " 200 ")) << twice.text;
}

// Made before the bridge that `LocalApi` starts with them.
struct ProfileHooksFirst {
  std::shared_ptr<ProfileHooks> hooks = std::make_shared<ProfileHooks>();
};

// Adds a signed-in caller to the fixture. `signed_in` only names the jar, so a test has to post a
// ticket before these options carry a session.
struct LocalProfiles : ProfileHooksFirst, LocalApi {
  LocalProfiles() : LocalApi(server::end_at_once(), hooks) {}
  std::string signed_in = "-b " + jar + " -H '" + origin + "' ";

  // Sends no JSON content type, so curl labels the body as a form; the exchange is thus shown to
  // go by the body and not by its label.
  Answer exchange(const std::string& body, const std::string& more = {}) {
    const auto file = live.folder.path("exchange.json");
    testing::ScratchFolder::write(file, body);
    return curl(signed_in + more + "--data-binary @" + file, "/local/member-profile/lan");
  }
};

// The exchange's own checks in their order, then the app's answer as is.
TEST_F(LocalProfiles, SnapshotExchange) {
  // Kept so that the payload the app receives can be compared with it further down.
  const auto issued = ticket();
  post_ticket(issued);
  struct Case {
    std::string body;
    int status;
    std::string answer;
  };
  const std::string shape = R"({"error":"Ongeldig profielbericht","ready":false})";
  const std::string not_object = R"({"error":"Profielsnapshot ongeldig","ready":false})";
  // First the shape: one object with `snapshot` as its single member, given once, and nothing
  // after it. Then the value, which has to be an object or null. The two steps have different
  // error texts, so a row also shows which of them refused it.
  const Case cases[] = {
      {"{}", 400, shape},
      {R"({"snapshot":{},"extra":1})", 400, shape},
      {R"({"snapshot":1,"snapshot":2})", 400, shape},
      {R"({"snapshot":null} x)", 400, shape},
      {"", 400, shape},
      {R"({"snapshot":[]})", 400, not_object},
      {R"({"snapshot":"x"})", 400, not_object},
      {R"({"snapshot":null})", 200, R"({"confirmed":{"revision":3}})"},
      // A setlist link's snapshot is the app's to check.
      {R"({"snapshot":{"protocol":"other"}})", 200, R"({"confirmed":{"revision":3}})"},
  };
  for (const auto& c : cases) {
    const auto got = exchange(c.body);
    EXPECT_EQ(got.status, c.status) << c.body;
    EXPECT_EQ(got.body, c.answer) << c.body;
    for (const auto& header : security_headers) EXPECT_TRUE(got.has(header)) << c.body << header;
  }
  const auto requests = hooks->requests();
  // Of the nine bodies only the two answered with 200 reached the app; the others were stopped
  // before it.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], (core::json::Value{{"snapshot", nullptr}}));
  EXPECT_EQ(requests[1], (core::json::Value{{"snapshot", {{"protocol", "other"}}}}));
  // The app gets the payload of the ticket that opened the session, although this request carried
  // only a cookie.
  EXPECT_EQ(hooks->tickets()[0], issued.payload);

  // The text around the filler is 15 bytes and the filler 307,200 - 14, so the body comes to
  // 307,201 bytes, one over the limit.
  const auto big = exchange(R"({"snapshot":")" + std::string(307'200 - 14, 'x') + R"("})");
  EXPECT_EQ(big.status, 413);
  // The count has not moved, so the oversized body never got to the app.
  EXPECT_EQ(hooks->requests().size(), 2u);
  hooks->set_answer(core::fail("Lokale profieluitwisseling niet beschikbaar"));
  EXPECT_EQ(exchange(R"({"snapshot":null})").body,
            R"({"error":"Lokale profieluitwisseling niet beschikbaar","ready":false})");
  EXPECT_EQ(curl(signed_in, "/local/member-profile/lan").header("Allow"), "POST");
  EXPECT_EQ(curl("-H '" + origin + "' -d '{\"snapshot\":null}'", "/local/member-profile/lan").body,
            R"({"error":"Meld je eerst lokaal aan","ready":false})");
  // An exchange needs an Origin even when the session is good, unlike the plain read of a profile.
  EXPECT_EQ(curl("-b " + jar + " -d '{\"snapshot\":null}'", "/local/member-profile/lan").status, 403);
}

// A logout while the app works drops the app's answer for a 401, on both
// profile routes.
TEST_F(LocalProfiles, LogoutWhileTheAppWorks) {
  for (const bool lan : {false, true}) {
    // A logged-out ticket stays used, so each round signs in with another.
    post_ticket(ticket(testing::browser_id, lan ? "7a2d3f5b-0c4e-4d6f-9a8b-2c3d4e5f6072" : ""));
    // Set before the request is sent, or a quick call could be answered before the logout.
    hooks->hold();
    // The request does not return until the app answers, so it runs on a thread of its own while
    // this one logs out.
    auto asked = std::async(std::launch::async, [&] {
      return lan ? exchange(R"({"snapshot":null})") : curl(signed_in, "/local/member-profile");
    });
    // From here the request has passed the session check and is waiting in the app. Logging out
    // earlier could have it refused at the door, which is not the case under test.
    ASSERT_TRUE(hooks->wait_for_call());
    // This has to get through while the app's call is still blocked, so a waiting profile must not
    // hold up the bridge's other requests.
    const auto out = curl("-b " + jar + " -c " + jar + " -X POST -H '" + origin + "'", "/local/logout");
    EXPECT_EQ(out.status, 200);
    hooks->release();
    const auto got = asked.get();
    // The session is checked again once the app has answered. The error text differs from the one
    // for a caller who never signed in.
    EXPECT_EQ(got.status, 401) << lan;
    EXPECT_EQ(got.body, R"({"error":"Lokale websessie is vervangen of ingetrokken","ready":false})") << lan;
  }
}

// Sleep closes the port until waking; switching the bridge off closes it.
TEST_F(LocalApi, FollowsTheBridge) {
  auto& shared = live.shared();
  server::set_bridge_sleeping(shared, true);
  ASSERT_TRUE(platform::test::eventually([&] { return shared.local_port == 0; }));
  server::set_bridge_sleeping(shared, false);
  ASSERT_TRUE(platform::test::eventually([&] { return shared.local_port != 0; }));
  // The port is read again after waking, as it need not be the same one.
  port = static_cast<std::uint16_t>(shared.local_port);
  base = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(curl("", "/").status, 200);

  ASSERT_TRUE(server::bridge_status(shared, "bridge/enable", {{"enabled", false}}));
  ASSERT_TRUE(platform::test::eventually([&] { return shared.local_port == 0; }));
  // A port closed on purpose is not a failure, so no error may be left behind for the status to
  // show.
  EXPECT_TRUE(shared.local_error.lock()->empty());
}

TEST(LocalApiPort, ServicePorts) {
  EXPECT_EQ(local_api_port("setlist"), 17775);
  // Only the exact lower-case name gets the other port; any other text, even an empty one, gets
  // the default.
  for (const char* other : {"mix", "Setlist", ""}) EXPECT_EQ(local_api_port(other), 17774) << other;
}

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using PlainSocket = websocket::stream<beast::tcp_stream>;

// A real browser session behind `/local/ws`, and a Beast client for it.
struct LocalSocket : LocalApi {
  // Replaces the session that ends at once with the real one, which runs on a pool of a single
  // thread.
  LocalSocket() : LocalApi(server::browser_session(std::make_shared<platform::TaskPool>(1, "local-ws-test"))) {}

  // Only blocking calls are made on these sockets, so nobody has to run this context.
  boost::asio::io_context io;

  // Connects and upgrades with these headers; the handshake's answer.
  websocket::response_type connect(PlainSocket& socket, const std::vector<std::pair<beast::http::field, std::string>>& headers,
                                   beast::error_code& error) {
    beast::get_lowest_layer(socket).connect({boost::asio::ip::make_address("127.0.0.1"), port});
    // Set before the handshake, because that is when the decorator is applied to the upgrade
    // request.
    socket.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
      for (const auto& [field, value] : headers) request.set(field, value);
    }));
    websocket::response_type response;
    // A refused upgrade arrives as an error code and not an exception, and the response still
    // holds the refusal's status and body for the caller.
    socket.handshake(response, "127.0.0.1:" + std::to_string(port), "/local/ws", error);
    return response;
  }

  // Blocks until one whole message is in, then parses it. A closed connection or a message that is
  // not JSON throws and so fails the test.
  static core::json::Value next(PlainSocket& socket) {
    beast::flat_buffer buffer;
    socket.read(buffer);
    return core::json::Value::parse(beast::buffers_to_string(buffer.data()));
  }
};

// The local protocol from challenge to ready; a logout ends the open
// session at its next tick with the stop message.
TEST_F(LocalSocket, SignedInSessionEndsAtLogout) {
  const auto cookie = sign_in();
  PlainSocket socket(io);
  beast::error_code error;
  const auto upgraded = connect(socket, {{beast::http::field::origin, base}, {beast::http::field::cookie, cookie}}, error);
  ASSERT_FALSE(error) << error.message() << upgraded;
  const auto challenge = next(socket);
  EXPECT_EQ(challenge.at("type"), "challenge");
  EXPECT_EQ(challenge.at("protocol"), "divadi-local-browser-1");
  // Nothing secret is in this message: the cookie sent with the upgrade already tells the bridge
  // whose session it is.
  socket.write(boost::asio::buffer(std::string(R"({"type":"auth-local"})")));
  const auto ready = next(socket);
  EXPECT_EQ(ready.at("type"), "ready") << ready.dump();
  // A ready session holds one of the bridge's connection slots.
  EXPECT_EQ(live.shared().connections.load(), 1u);

  const auto out = curl("-H 'Cookie: " + cookie + "' -X POST -H '" + origin + "'", "/local/logout");
  ASSERT_EQ(out.status, 200);
  // A change notice may still come before the tick that ends the session.
  auto ended = next(socket);
  // True for a message of type `changed`. The end message has a different type, so the loop below
  // stops at it.
  const auto notice = [](const core::json::Value& message) {
    const auto type = message.find("type");
    return message.is_object() && type != message.end() && *type == "changed";
  };
  while (notice(ended)) ended = next(socket);
  EXPECT_EQ(ended, (core::json::Value{{"type", "error"}, {"error", "Webkoppeling is gestopt of ingetrokken"}}));
}

// The refusals before an upgrade, in their order: the upgrade itself, the
// guard, the live connections, the session.
TEST_F(LocalSocket, Refusals) {
  const auto cookie = sign_in();
  // Origin and cookie are both good, so the missing upgrade is the only reason left for the 400.
  const auto plain = curl("-H '" + origin + "' -H 'Cookie: " + cookie + "'", "/local/ws");
  EXPECT_EQ(plain.status, 400);
  EXPECT_EQ(plain.body, "Connection header did not include 'upgrade'");

  struct Case {
    const char* name;
    std::vector<std::pair<beast::http::field, std::string>> headers;
    unsigned status;
    std::string body;
  };
  // Each row leaves out one header and keeps the other valid, which ties the 403 to Origin and the
  // 401 to the session.
  const std::vector<Case> cases = {
      {"no Origin", {{beast::http::field::cookie, cookie}}, 403,
       R"({"error":"Open de lokale Mixlane-pagina op deze brug","ready":false})"},
      {"no cookie", {{beast::http::field::origin, base}}, 401, R"({"error":"Meld je eerst lokaal aan","ready":false})"},
  };
  for (const auto& c : cases) {
    // A new connection for each row, since a refused handshake leaves the socket without a
    // WebSocket.
    PlainSocket socket(io);
    beast::error_code error;
    const auto response = connect(socket, c.headers, error);
    EXPECT_TRUE(error) << c.name;
    EXPECT_EQ(response.result_int(), c.status) << c.name;
    EXPECT_EQ(response.body(), c.body) << c.name;
  }

  // Sets the shared count by hand in place of opening 16 sockets. Origin and cookie are good, so
  // only the count can refuse.
  live.shared().connections = 16;
  PlainSocket full(io);
  beast::error_code error;
  const auto refused = connect(full, {{beast::http::field::origin, base}, {beast::http::field::cookie, cookie}}, error);
  EXPECT_EQ(refused.result_int(), 429u);
  EXPECT_EQ(refused.body(), R"({"error":"Te veel webverbindingen","ready":false})");
  // No socket stands behind the 16, so the count is put back before the bridge is shut down.
  live.shared().connections = 0;
}

// A local page that never answers the bridge's Close frame is dropped all
// the same, and its slot comes back.
TEST_F(LocalApi, SilentSocketIsDropped) {
  const auto cookie = sign_in();
  boost::asio::io_context io;
  testing::SilentBrowser<boost::asio::ip::tcp::socket> browser(io);
  browser.stream.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  // The raw client does its own upgrade and leaves the bridge's Close frame unanswered, which
  // Beast's client would answer by itself. The fixture's session ends at once, so that frame comes
  // right after the upgrade.
  ASSERT_EQ(browser.upgrade("/local/ws", {{beast::http::field::host, "127.0.0.1:" + std::to_string(port)},
                                          {beast::http::field::origin, base},
                                          {beast::http::field::cookie, cookie}}),
            101u);
  // Only starts the reading; running the context on the next line does the work, up to the limit
  // of patience.
  browser.read_to_end();
  io.run_for(testing::silent_patience);
  ASSERT_TRUE(browser.ended) << "still connected";
  // A Close frame with an empty payload: 0x88 is the final-frame bit with opcode 8, and 0x00 the
  // length. The size is given because the text holds a NUL. Nothing else may have been sent.
  EXPECT_EQ(browser.received, std::string("\x88\x00", 2));
  EXPECT_LT(browser.after_close(browser.ended_at), testing::close_bound) << "dropped only after the handshake's limit";
  // The slot is given back on the bridge's threads, so it may come a little after the connection
  // drops; the time until then is held to the same bound.
  ASSERT_TRUE(platform::test::eventually([&] { return live.shared().connections == 0; }));
  EXPECT_LT(browser.after_close(std::chrono::steady_clock::now()), testing::close_bound) << "slot back too late";
}

}  // namespace
}  // namespace browser_bridge::local_http
