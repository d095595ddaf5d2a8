// The local proxy: request heads to verdicts, the exact reply bytes on the
// wire, and real clients (curl, our HTTPS client) through it to loopback
// HTTPS stand-ins with a certificate for the web service host.

#include "network/gateway/proxy.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>

#include "core/json/reader.hpp"
#include "network/gateway/http_client.hpp"
#include "network/gateway/service_loop.hpp"
#include "network/gateway/sockets.hpp"
#include "network/gateway/start.hpp"
#include "network/gateway/status.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/companion/apps.hpp"
#include "network/tests/gateway/proxy_curl.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "network/tests/loopback.hpp"
#include "platform/tests/waiting.hpp"

namespace network::gateway {
namespace {

using Verdict = HeadReading::Verdict;
using core::json::Value;

const std::string password(64, 'a');
const std::string credential = "Proxy-Authorization: " + proxy_credential(password) + "\r\n";
const std::string connect_line = "CONNECT divadi.nl:443 HTTP/1.1\r\n";

// Heads and what they ask for.
TEST(GatewayProxyHead, Table) {
  const std::string good_value = proxy_credential(password);
  const struct {
    std::string head;
    Verdict verdict;
    bool mirl = false;
    bool direct_only = false;
  } cases[] = {
      {connect_line + "\r\n", Verdict::unauthorized},
      {connect_line + "Proxy-Authorization: basic " + good_value.substr(6) + "\r\n\r\n", Verdict::unauthorized},
      {connect_line + "Proxy-Authorization : " + good_value + "\r\n\r\n", Verdict::unauthorized},
      {connect_line + "Proxy-Authorization: Basic ZHV2aXp1Ondyb25n\r\n\r\n", Verdict::unauthorized},
      {connect_line + "PROXY-AUTHORIZATION:   " + good_value + "  \r\n\r\n", Verdict::connect},
      {connect_line + "Proxy-Authorization: Basic x\r\n" + credential + "\r\n", Verdict::connect},
      {"GET /divadi-status HTTP/1.1\r\n" + credential + "\r\n", Verdict::status},
      {"GET /divadi-status HTTP/1.1\r\n\r\n", Verdict::unauthorized},
      {"GET /divadi-status HTTP/1.1\r\nProxy-Authorization: Basic ZHV2aXp1Ondyb25n\r\n\r\n", Verdict::unauthorized},
      {"GET /divadi-status HTTP/1.1\r\n" + credential + std::string(4000, 'x'), Verdict::status},
      {"CONNECT divadi.nl:443 HTTP/1.0\r\n" + credential + "\r\n", Verdict::forbidden},
      {"connect divadi.nl:443 HTTP/1.1\r\n" + credential + "\r\n", Verdict::forbidden},
      {"CONNECT divadi.nl:8443 HTTP/1.1\r\n" + credential + "\r\n", Verdict::forbidden},
      {"CONNECT example.org:443 HTTP/1.1\r\n" + credential + "\r\n", Verdict::forbidden},
      {connect_line + credential + std::string(4000, 'x'), Verdict::forbidden},
      {connect_line + credential + "Content-Length: 0\r\n\r\n", Verdict::connect},
      {connect_line + credential + "Content-Length: 00\r\n\r\n", Verdict::forbidden},
      {connect_line + credential + "Transfer-Encoding: identity\r\n\r\n", Verdict::forbidden},
      {connect_line + credential + " folded\r\n\r\n", Verdict::forbidden},
      {connect_line + credential + "X-Divadi-Mirl: 1\r\n\r\n", Verdict::connect, true},
      {connect_line + credential + "x-divadi-mirl:1\r\n\r\n", Verdict::connect},
      {connect_line + credential + "x-divadi-direct-only: 1\r\nx-divadi-mirl: 1\r\n\r\n", Verdict::connect, true, true},
      {connect_line + credential + "X-Bad: \xff\r\n\r\n", Verdict::silent},
      {"CONNECT divadi.nl:443 HTTP/1.1\xc3\r\n" + credential + "\r\n", Verdict::silent},
      {"\r\n\r\n", Verdict::unauthorized},
      {"\r\n" + credential + "\r\n", Verdict::forbidden},
  };
  for (const auto& c : cases) {
    const auto reading = read_head(c.head, password);
    EXPECT_EQ(reading.verdict, c.verdict) << c.head.substr(0, 120);
    EXPECT_EQ(reading.mirl, c.mirl) << c.head.substr(0, 120);
    EXPECT_EQ(reading.direct_only, c.direct_only) << c.head.substr(0, 120);
  }
}

std::uint16_t port_of(const GatewayState& state) {
  return static_cast<std::uint16_t>(std::stoi(state.proxy_url.substr(state.proxy_url.rfind(':') + 1)));
}

// Sends `bytes` to the proxy, ends its side, and reads its answer to the close.
std::string ask_proxy(const GatewayState& state, std::string_view bytes) {
  auto socket = network::test::connect_to_loopback(port_of(state));
  if (!send_all(socket.get(), bytes)) return "(send failed)";
  ::shutdown(socket.get(), SHUT_WR);
  return read_to_close(socket.get(), 1 << 20).value_or("(read failed)");
}

class GatewayProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service.port, 0);
    network::test::point_service_at(environment, service.port);
  }
  // The gateway's threads read the environment, so a test changes it before
  // this, and the test's end joins them before it puts the environment back.
  void start() {
    auto created = Gateway::create(folder.path(), system_parts());
    ASSERT_TRUE(created) << created.error().message;
    state = *created;
  }
  void TearDown() override {
    if (state) stop_service(*state);
  }
  std::string curl(const std::string& proxy_password, const std::string& path, const std::string& extra = "") {
    return test::curl_through(*state, proxy_password, network::test::certificate_folder() + "/ca.pem", path, extra);
  }

  network::test::ServiceStandIn service;
  network::test::ScopedEnvironment environment;
  network::test::ScratchFolder folder;
  std::shared_ptr<GatewayState> state;
};

// The fixed replies, byte for byte; a half head, or one that is not UTF-8,
// gets no reply at all.
TEST_F(GatewayProxy, RepliesOnTheWire) {
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(ask_proxy(*state, connect_line + "\r\n"), reply_407);
  const std::string own = "Proxy-Authorization: " + proxy_credential(state->password) + "\r\n";
  EXPECT_EQ(ask_proxy(*state, "CONNECT divadi.nl:80 HTTP/1.1\r\n" + own + "\r\n"), reply_403);
  EXPECT_EQ(ask_proxy(*state, connect_line + "Proxy-Auth"), "");
  EXPECT_EQ(ask_proxy(*state, "\r\n\r\n"), reply_407);
  EXPECT_EQ(ask_proxy(*state, connect_line + own + "X-Bad: \xff\r\n\r\n"), "") << "not UTF-8: no reply";
  // The status tells whether the gateway is on: only for the password's holder.
  EXPECT_EQ(ask_proxy(*state, "GET /divadi-status HTTP/1.1\r\n\r\n"), reply_407);
  const std::string status = ask_proxy(*state, status_request(state->password));
  ASSERT_TRUE(status.starts_with("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ")) << status;
  const auto body = core::json::read(status.substr(status.find("\r\n\r\n") + 4), 8192);
  ASSERT_TRUE(body);
  EXPECT_EQ((*body)["on_request"], false);
  EXPECT_EQ((*body)["enabled"], false);

  state->sleeping = true;
  EXPECT_TRUE(ask_proxy(*state, status_request(state->password)).starts_with("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(ask_proxy(*state, "CONNECT divadi.nl:443 HTTP/1.1\r\n" + std::string("Proxy-Authorization: ") +
                                  proxy_credential(state->password) + "\r\n\r\n"),
            reply_403);
}

// What clients that trickle `head`, a byte every `every` after its first,
// met until the proxy had closed them all or `give_up` came: the bytes they
// read, how many it still held, and when it closed the last one.
struct Trickled {
  std::string replies;
  std::size_t open = 0;
  std::chrono::steady_clock::time_point last_closed{};
};
Trickled trickle(const std::vector<Socket>& clients, std::string_view head,
                 std::chrono::steady_clock::time_point give_up,
                 std::chrono::milliseconds every = std::chrono::seconds(3)) {
  std::vector<pollfd> watched;
  for (const auto& client : clients) watched.push_back({client.get(), POLLIN, 0});
  Trickled met{"", clients.size()};
  std::size_t sent = 1;
  auto next_byte = std::chrono::steady_clock::now() + every;
  while (met.open > 0 && std::chrono::steady_clock::now() < give_up) {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_byte - std::chrono::steady_clock::now());
    (void)::poll(watched.data(), watched.size(), static_cast<int>(std::max<std::int64_t>(wait.count(), 0)));
    for (auto& client : watched) {
      if (client.fd < 0 || client.revents == 0) continue;
      char got[256];
      const auto n = ::recv(client.fd, got, sizeof got, 0);
      if (n > 0) met.replies.append(got, static_cast<std::size_t>(n));
      if (n > 0) continue;
      client.fd = -1;  // poll passes it by from now on
      --met.open;
      met.last_closed = std::chrono::steady_clock::now();
    }
    if (std::chrono::steady_clock::now() < next_byte || sent == head.size()) continue;
    for (const auto& client : watched)
      if (client.fd >= 0) (void)::send(client.fd, head.data() + sent, 1, MSG_NOSIGNAL);
    ++sent;
    next_byte += every;
  }
  return met;
}

// Sixteen clients that trickle a head take every slot of the proxy, but only
// until their heads' deadline: each is then closed without a reply, and a
// status request asked beside them all along gets through. With a time-out
// for each byte instead of one for the whole head they would hold the slots
// for hours.
TEST_F(GatewayProxy, TrickledHeadsLoseTheirSlotsAtTheDeadline) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string head = status_request(state->password);
  std::vector<Socket> clients;
  for (std::uint64_t i = 0; i < most_live_connections; ++i) {
    clients.push_back(network::test::connect_to_loopback(port_of(*state)));
    ASSERT_TRUE(send_all(clients.back().get(), head.substr(0, 1)));
  }
  ASSERT_TRUE(platform::test::eventually([&] { return state->live_connections == most_live_connections; }));

  // Far past the deadline, so that only a connection held without end fails.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::atomic<bool> answered = false;
  std::thread asking([&] {
    while (!answered && std::chrono::steady_clock::now() < give_up) {
      answered = ask_proxy(*state, head).starts_with("HTTP/1.1 200 OK\r\n");
      if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  const Trickled met = trickle(clients, head, give_up);
  asking.join();
  EXPECT_EQ(met.open, 0u) << "held to the end";
  EXPECT_EQ(met.replies, "") << "a trickled head is closed without a reply";
  EXPECT_TRUE(answered);
}

// The head's 5 s count from the accept, whatever the bytes do meanwhile: a
// byte every 4 s, each well inside the socket's own time-out of a read, still
// loses the connection at 5 s. A read that waited before it looked at the
// deadline would let the byte at 8 s in first.
TEST_F(GatewayProxy, TrickledHeadIsClosedFiveSecondsAfterTheAccept) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string head = status_request(state->password);
  std::vector<Socket> clients;
  clients.push_back(network::test::connect_to_loopback(port_of(*state)));
  const auto connected = std::chrono::steady_clock::now();
  ASSERT_TRUE(send_all(clients.back().get(), head.substr(0, 1)));

  const Trickled met = trickle(clients, head, connected + std::chrono::seconds(20), std::chrono::seconds(4));
  ASSERT_EQ(met.open, 0u) << "held to the end";
  EXPECT_EQ(met.replies, "") << "a trickled head is closed without a reply";
  // The accept follows the connect, so the close cannot come sooner; the
  // slack above is for a loaded machine, and stays short of the byte at 8 s.
  const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(met.last_closed - connected);
  EXPECT_GE(held, std::chrono::milliseconds(4500));
  EXPECT_LE(held, std::chrono::milliseconds(7000));
}

// Without a road out, a CONNECT gets the 503 reply and nothing else.
TEST_F(GatewayProxy, NoRoadGives503) {
  environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:1");
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string head = connect_line + "Proxy-Authorization: " + proxy_credential(state->password) +
                           "\r\nx-divadi-direct-only: 1\r\n\r\n";
  EXPECT_EQ(ask_proxy(*state, head), reply_503);
  EXPECT_FALSE(state->direct_ok);
}

// The head is taken up to its end and not a byte further, however the reads
// fall around the end: what the client sent behind it is the tunnel's.
TEST_F(GatewayProxy, BytesBehindTheHeadGoThroughTheTunnel) {
  auto [listener, port] = network::test::listen_on_loopback();
  environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:" + std::to_string(port));
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string head = connect_line + "Proxy-Authorization: " + proxy_credential(state->password) + "\r\n\r\n";
  for (const std::size_t split : {head.size(), head.size() - 1, head.size() - 3, std::size_t{1}}) {
    auto client = network::test::connect_to_loopback(port_of(*state));
    ASSERT_TRUE(send_all(client.get(), head.substr(0, split)));
    ASSERT_TRUE(send_all(client.get(), head.substr(split) + "first bytes"));
    ::shutdown(client.get(), SHUT_WR);
    Socket far(::accept(listener.get(), nullptr, nullptr));
    ASSERT_TRUE(far.valid());
    EXPECT_EQ(read_to_close(far.get(), 1 << 10), "first bytes") << split;
    far.close();
    EXPECT_EQ(read_to_close(client.get(), 1 << 10), connect_established) << split;
  }
}

// curl through the proxy: the page of openssl s_server arrives; a wrong
// password gets 407.
TEST_F(GatewayProxy, CurlReachesOpensslServer) {
  network::test::OpensslServer server;
  ASSERT_NE(server.port, 0);
  environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:" + std::to_string(server.port));
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string page = curl(state->password, "/");
  EXPECT_NE(page.find("s_server -www"), std::string::npos) << page;
  EXPECT_TRUE(page.ends_with("\n200 200")) << page;
  EXPECT_TRUE(state->direct_ok);
  EXPECT_NE(curl(std::string(64, 'b'), "/").find("407"), std::string::npos);
}

// What reaches the web service: the client's request, never the proxy's
// credentials or flag headers.
TEST_F(GatewayProxy, NothingOfTheProxyReachesTheService) {
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string reply =
      curl(state->password, "/size/3", "--proxy-header 'x-divadi-mirl: 1' --proxy-header 'x-divadi-direct-only: 1'");
  EXPECT_TRUE(reply.starts_with("xxx\n200 200")) << reply;
  const std::string head = network::test::next_head(service.child);
  EXPECT_TRUE(head.starts_with("GET /size/3 HTTP/1.1\r\nHost: divadi.nl\r\n")) << head;
  for (const char* hidden : {"x-divadi", "Proxy-Authorization", "duvizu"})
    EXPECT_EQ(head.find(hidden), std::string::npos) << hidden << " in " << head;
}

// Another process's client: the setlist app's gateway-client.json leads to
// the proxy after a probe; both flags go to the CONNECT only.
TEST_F(GatewayProxy, HttpClientFromTheClientConfig) {
  environment.set(companion::override_variable(companion::CompanionApp::setlist), folder.path());
  ASSERT_NO_FATAL_FAILURE(start());
  const auto settings = http_client(https::ClientSettings{}, true, true);
  ASSERT_TRUE(settings.proxy);
  EXPECT_EQ(settings.proxy->url, state->proxy_url);
  ASSERT_EQ(settings.proxy->connect_headers.size(), 2u);
  EXPECT_EQ(settings.proxy->connect_headers[0].name, "x-divadi-direct-only");
  const auto reply = https::send(settings, https::Request{"GET", "https://divadi.nl/size/2", {}, {}, {}});
  ASSERT_TRUE(reply) << reply.error().detail;
  EXPECT_EQ(reply->body, "xx");
}

// Without the setlist app's gateway-client.json a client goes direct.
TEST_F(GatewayProxy, HttpClientWithoutClientConfig) {
  environment.set(companion::override_variable(companion::CompanionApp::setlist), folder.file("none"));
  EXPECT_FALSE(http_client(https::ClientSettings{}, false, false).proxy);
}

}  // namespace
}  // namespace network::gateway
