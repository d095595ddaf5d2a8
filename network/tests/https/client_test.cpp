// The HTTPS client against loopback stand-ins: tls_stand_in.py (which
// records every request head it gets) and `openssl s_server -www`, both with
// a certificate for the web service host from a test CA.

#include "network/https/client.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "core/maker_origin.hpp"
#include "network/https/body_reader.hpp"
#include "network/https/service_test_hooks.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "network/tests/loopback.hpp"

namespace network::https {
namespace {

using core::json::Value;
using test::Child;
using test::ScopedEnvironment;
using test::ServiceStandIn;

const std::string origin(core::maker_origin);

Request get(const std::string& path) { return Request{"GET", origin + path, {}, {}, {}}; }

bool has_line(const std::string& head, std::string_view line) {
  return head.find("\r\n" + std::string(line) + "\r\n") != std::string::npos;
}

class HttpsClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service.port, 0);
    test::point_service_at(environment, service.port);
  }
  ServiceStandIn service;
  ScopedEnvironment environment;
};

// The page of `openssl s_server -www` arrives through the test address, with
// the test CA as trust, while the URL names the web service host.
TEST(HttpsClientRealPeer, OpensslServerPage) {
  test::OpensslServer server;
  ASSERT_NE(server.port, 0);
  ScopedEnvironment environment;
  test::point_service_at(environment, server.port);
  const auto reply = send(ClientSettings{}, get("/"));
  ASSERT_TRUE(reply) << reply.error().detail;
  EXPECT_EQ(reply->status, 200);
  EXPECT_NE(reply->body.find("s_server"), std::string::npos);
}

// The request goes out as given: method, path, Host of the URL, headers in
// order, the body with its length; curl adds no Content-Type or Expect.
TEST_F(HttpsClient, SendsTheRequestAsGiven) {
  ClientSettings settings;
  settings.default_headers = {{"User-Agent", "divadi-test"}};
  const auto reply =
      send(settings, Request{"PUT", origin + "/size/3", {{"X-One", "1"}}, std::string(2'000'000, 'b'), {}});
  ASSERT_TRUE(reply) << reply.error().detail;
  const Value request = [&] {
    for (Value line = service.child.json_line(); !line.is_null(); line = service.child.json_line())
      if (line.contains("head")) return line;
    return Value();
  }();
  const std::string head = request["head"].get<std::string>();
  EXPECT_TRUE(head.starts_with("PUT /size/3 HTTP/1.1\r\nHost: divadi.nl\r\n")) << head;
  EXPECT_TRUE(has_line(head, "User-Agent: divadi-test")) << head;
  EXPECT_LT(head.find("User-Agent"), head.find("X-One: 1"));
  EXPECT_TRUE(has_line(head, "Content-Length: 2000000")) << head;
  EXPECT_EQ(head.find("Content-Type"), std::string::npos) << head;
  EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
  EXPECT_EQ(request["body_size"], 2'000'000);
  EXPECT_EQ(request["body_start"], std::string(64, 'b'));
}

// Without a body no Content-Type goes out, whatever the method; a method
// that carries a body announces it as empty.
TEST_F(HttpsClient, NoBodyNoType) {
  const struct {
    const char* method;
    bool announced;
  } cases[] = {{"POST", true}, {"PUT", true}, {"PATCH", true}, {"DELETE", false}, {"GET", false}};
  for (const auto& c : cases) {
    const auto reply = send(ClientSettings{}, Request{c.method, origin + "/size/1", {}, {}, {}});
    ASSERT_TRUE(reply) << c.method << " " << reply.error().detail;
    const std::string head = test::next_head(service.child);
    EXPECT_TRUE(head.starts_with(std::string(c.method) + " /size/1 ")) << head;
    EXPECT_EQ(head.find("Content-Type"), std::string::npos) << head;
    EXPECT_EQ(has_line(head, "Content-Length: 0"), c.announced) << head;
  }
}

// The raw header block is the final reply's, and header() finds values.
TEST_F(HttpsClient, RawHeaders) {
  const auto reply = send(ClientSettings{}, get("/size/4"));
  ASSERT_TRUE(reply) << reply.error().detail;
  EXPECT_EQ(reply->raw_headers, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-Stand-In: yes\r\n\r\n");
  EXPECT_EQ(reply->header("x-stand-in"), "yes");
  EXPECT_EQ(reply->header("Location"), std::nullopt);
  EXPECT_EQ(reply->body, "xxxx");
}

// The head comes alone before the body; refusing it ends the request
// before a byte of the body is kept or handed over.
TEST_F(HttpsClient, HeadBeforeBody) {
  Request sized = get("/size/4");
  std::optional<Response> head;
  sized.on_head = [&](const Response& seen) {
    head = seen;
    return true;
  };
  auto reply = send(ClientSettings{}, sized);
  ASSERT_TRUE(reply) << reply.error().detail;
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->raw_headers, reply->raw_headers);
  EXPECT_EQ(head->content_length(), 4u);
  EXPECT_TRUE(head->body.empty());
  EXPECT_EQ(reply->body, "xxxx");

  for (const std::string path : {"/size/300000", "/stream/5", "/status/404"}) {
    Request refused = get(path);
    int heads = 0;
    std::size_t body_bytes = 0;
    refused.on_head = [&](const Response&) {
      ++heads;
      return false;
    };
    if (path.starts_with("/stream/"))
      refused.on_body = [&](long, std::string_view piece) {
        body_bytes += piece.size();
        return true;
      };
    reply = send(ClientSettings{}, refused);
    ASSERT_FALSE(reply) << path;
    EXPECT_EQ(reply.error().kind, ErrorKind::stopped) << path;
    EXPECT_EQ(heads, 1) << path;
    EXPECT_EQ(body_bytes, 0u) << path;
  }
}

// Only a plain decimal Content-Length is an announced length.
TEST(HttpsResponse, ContentLength) {
  const struct {
    std::string line;
    std::optional<std::uint64_t> length;
  } cases[] = {{"Content-Length: 12\r\n", 12},
               {"content-length:  0 \r\n", 0},
               {"Content-Length: 18446744073709551615\r\n", 18446744073709551615u},
               {"Content-Length: 18446744073709551616\r\n", std::nullopt},
               {"Content-Length: \r\n", std::nullopt},
               {"Content-Length: 12a\r\n", std::nullopt},
               {"Content-Length: +12\r\n", std::nullopt},
               {"Content-Length: -1\r\n", std::nullopt},
               {"Content-Length: 1 2\r\n", std::nullopt},
               {"X-Content-Length: 12\r\n", std::nullopt}};
  for (const auto& c : cases) {
    Response response;
    response.raw_headers = "HTTP/1.1 200 OK\r\n" + c.line + "\r\n";
    EXPECT_EQ(response.content_length(), c.length) << c.line;
  }
}

// Bodies are kept to the limit + 1 bytes, so an over-long reply shows.
TEST_F(HttpsClient, BodyCappedAtLimitPlusOne) {
  const struct {
    std::size_t limit;
    std::size_t size;
    std::size_t kept;
  } cases[] = {{100, 100, 100}, {99, 100, 100}, {10, 100, 11}, {0, 300'000, 1}, {1 << 20, 300'000, 300'000}};
  for (const auto& c : cases) {
    ClientSettings settings;
    settings.reply_limit = c.limit;
    const auto reply = send(settings, get("/size/" + std::to_string(c.size)));
    ASSERT_TRUE(reply) << reply.error().detail;
    EXPECT_EQ(reply->body.size(), c.kept) << c.limit << " " << c.size;
  }
}

// A redirect is answered as it is, never followed.
TEST_F(HttpsClient, NoRedirects) {
  const auto reply = send(ClientSettings{}, get("/redirect"));
  ASSERT_TRUE(reply) << reply.error().detail;
  EXPECT_EQ(reply->status, 302);
  EXPECT_EQ(reply->header("Location"), "/size/1");
  EXPECT_TRUE(test::next_head(service.child).starts_with("GET /redirect "));
  EXPECT_EQ(service.child.line(std::chrono::milliseconds(300)), std::nullopt);
}

// Without the test CA the certificate is refused; another CA file as trust
// does not help; the test hooks count only with DIVADI_SHOW_HEADLESS=1.
TEST_F(HttpsClient, TrustAndTestHooks) {
  ClientSettings other;
  other.trust = {Trust::Kind::ca_file, test::certificate_folder() + "/other-ca.pem"};
  environment.set("DIVADI_SERVICE_TEST_CA", std::nullopt);
  auto reply = send(ClientSettings{}, get("/size/1"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::tls);
  reply = send(other, get("/size/1"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::tls);
  ClientSettings own;
  own.trust = {Trust::Kind::ca_file, test::certificate_folder() + "/ca.pem"};
  EXPECT_TRUE(send(own, get("/size/1")));

  environment.set("DIVADI_SERVICE_TEST_CA", test::certificate_folder() + "/other-ca.pem");
  reply = send(own, get("/size/1"));
  ASSERT_FALSE(reply) << "the test CA is the only root";
  EXPECT_EQ(reply.error().kind, ErrorKind::tls);

  environment.set("DIVADI_SHOW_HEADLESS", "0");
  EXPECT_EQ(service_test_address(), std::nullopt);
  EXPECT_EQ(service_test_ca(), std::nullopt);
}

// Other URLs never get the test address: plain HTTP is refused before any
// connection, and another host is not redirected to the stand-in.
TEST_F(HttpsClient, OnlyHttpsAndOnlyTheServiceHost) {
  auto reply = send(ClientSettings{}, Request{"GET", "http://divadi.nl/size/1", {}, {}, {}});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::setup);
  ClientSettings quick;
  quick.timeouts.connect = std::chrono::milliseconds(2'000);
  reply = send(quick, Request{"GET", "https://127.0.0.1:1/", {}, {}, {}});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::connect);
  reply = send(ClientSettings{}, Request{"GET", origin + "/", {{"X-Bad", "a\r\nX-Injected: 1"}}, {}, {}});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::setup);
}

// The parts of the test address.
TEST(ServiceTestAddress, Table) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"127.0.0.1:4433", true}, {"10.1.2.3:1", true},    {"127.0.0.1:0", false},  {"127.0.0.1:65536", false},
               {"127.0.0.1", false},     {"localhost:80", false}, {"127.0.0.1:8x", false}, {":443", false}};
  for (const auto& c : cases) EXPECT_EQ(parse_ipv4_address(c.text).has_value(), c.valid) << c.text;
  EXPECT_TRUE(is_service_host("DIVADI.nl."));
  EXPECT_FALSE(is_service_host("divadi.nl.example"));
}

// Requests of one client share kept-alive connections.
TEST_F(HttpsClient, ReusesConnections) {
  const Client client{ClientSettings{}};
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(client.send(get("/size/10")));
  int connections = 0;
  int requests = 0;
  while (requests < 3) {
    const Value line = service.child.json_line();
    ASSERT_FALSE(line.is_null());
    connections += line.contains("connection");
    requests += line.contains("head");
  }
  EXPECT_EQ(connections, 1);
}

// A body read to its end leaves its connection for the client's next
// request.
TEST_F(HttpsClient, OpenedReplyLeavesItsConnection) {
  const Client client{ClientSettings{}};
  auto reader = client.open(get("/size/100000"));
  ASSERT_TRUE(reader) << reader.error().detail;
  char buffer[4096];
  while (const auto n = (*reader)->read(buffer))
    if (*n == 0) break;
  ASSERT_TRUE(client.send(get("/size/10")));
  int connections = 0;
  for (int requests = 0; requests < 2;) {
    const Value line = service.child.json_line();
    ASSERT_FALSE(line.is_null());
    connections += line.contains("connection");
    requests += line.contains("head");
  }
  EXPECT_EQ(connections, 1);
}

// A silent server ends in a time-out; a stream is handed over as it comes
// and stops when the reader says so.
TEST_F(HttpsClient, TimeoutsAndStreams) {
  ClientSettings settings;
  settings.timeouts.total = std::chrono::milliseconds(500);
  auto reply = send(settings, get("/silent"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::timeout);

  settings.timeouts.total = std::chrono::milliseconds(0);
  settings.timeouts.idle = std::chrono::seconds(1);
  reply = send(settings, get("/silent"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::timeout);

  std::string streamed;
  Request stream = get("/stream/5");
  stream.on_body = [&](long status, std::string_view piece) {
    EXPECT_EQ(status, 200);
    streamed.append(piece);
    return true;
  };
  reply = send(settings, stream);
  ASSERT_TRUE(reply) << reply.error().detail;
  EXPECT_EQ(streamed, "datadatadatadatadata");
  EXPECT_TRUE(reply->body.empty());
  stream.on_body = [](long, std::string_view) { return false; };
  reply = send(settings, stream);
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().kind, ErrorKind::stopped);
}

// An opened reply gives its head at once and its body piece by piece, also
// after its client is gone; a refused head, a time-out and a body cut off
// midway are errors (the cut one after the bytes before the cut).
TEST_F(HttpsClient, OpenReadsTheBodyAsItArrives) {
  const auto read_all = [](BodyReader& reader) -> core::Expected<std::string, Error> {
    std::string body;
    char buffer[1000];
    for (;;) {
      const auto n = reader.read(buffer);
      if (!n) return core::unexpected(n.error());
      if (*n == 0) return body;
      body.append(buffer, *n);
    }
  };
  const struct {
    const char* path;
    long status;
    std::string body;
  } cases[] = {
      {"/size/300000", 200, std::string(300'000, 'x')},
      {"/stream/5", 200, "datadatadatadatadata"},
      {"/status/404", 404, "no"},
  };
  for (const auto& c : cases) {
    auto reader = Client(ClientSettings{}).open(get(c.path));
    ASSERT_TRUE(reader) << c.path << reader.error().detail;
    EXPECT_EQ((*reader)->head().status, c.status) << c.path;
    EXPECT_TRUE((*reader)->head().body.empty());
    const auto body = read_all(**reader);
    ASSERT_TRUE(body) << c.path << body.error().detail;
    EXPECT_EQ(*body, c.body) << c.path;
    EXPECT_EQ(*read_all(**reader), "") << "the end stays the end";
  }

  Request refused = get("/size/4");
  refused.on_head = [](const Response&) { return false; };
  EXPECT_EQ(Client(ClientSettings{}).open(refused).error().kind, ErrorKind::stopped);
  ClientSettings quick;
  quick.timeouts.total = std::chrono::milliseconds(500);
  EXPECT_EQ(Client(quick).open(get("/silent")).error().kind, ErrorKind::timeout);

  std::ofstream(test::certificate_folder() + "/sample-reply")
      << R"({"status": 200, "body_size": 1000, "length": 1000, "framing": "cut"})";
  auto cut = Client(ClientSettings{}).open(get("/api/bandapp/v1/samples/a.wav"));
  ASSERT_TRUE(cut) << cut.error().detail;
  char buffer[2000];
  std::size_t before_cut = 0;
  core::Expected<std::size_t, Error> n = std::size_t{0};
  while ((n = (*cut)->read(buffer)) && *n > 0) before_cut += *n;
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().kind, ErrorKind::transfer);
  EXPECT_EQ(before_cut, 500u);
}

// Where a request fails decides its kind: an answer that never came (no
// connection, TLS refused, closed unanswered, silent) is told apart from one
// cut off after its head, with or without some of its body.
TEST_F(HttpsClient, FailuresByWhereTheyHappen) {
  auto [listener, closed_port] = test::listen_on_loopback();
  listener.close();
  using std::chrono::milliseconds;
  const struct {
    const char* point;
    std::function<std::string()> path;
    ErrorKind kind;
    milliseconds total = milliseconds(30'000);
  } cases[] = {
      {"no connection",
       [&] {
         test::point_service_at(environment, closed_port);
         return "/size/1";
       },
       ErrorKind::connect},
      {"TLS refused",
       [&] {
         environment.set("DIVADI_SERVICE_TEST_CA", test::certificate_folder() + "/other-ca.pem");
         return "/size/1";
       },
       ErrorKind::tls},
      {"closed before any answer", [] { return "/close"; }, ErrorKind::no_response},
      {"no answer in time", [] { return "/silent"; }, ErrorKind::timeout, milliseconds(500)},
      {"cut after the head", [] { return test::cut_sample_reply(1); }, ErrorKind::transfer},
      {"cut in the body", [] { return test::cut_sample_reply(1000); }, ErrorKind::transfer},
  };
  for (const auto& c : cases) {
    test::point_service_at(environment, service.port);
    ClientSettings settings;
    settings.timeouts.total = c.total;
    const auto reply = send(settings, get(c.path()));
    ASSERT_FALSE(reply) << c.point;
    EXPECT_EQ(reply.error().kind, c.kind) << c.point << ": " << reply.error().detail;
  }
  test::point_service_at(environment, service.port);
  auto opened = Client(ClientSettings{}).open(get("/close"));
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind, ErrorKind::no_response) << opened.error().detail;
}

// The client's stop ends a whole reply and an opened one as soon as it is
// raised, however long the server stays silent; once raised, a request
// fails at once and never reaches the server.
TEST_F(HttpsClient, StopEndsTransfersAtOnce) {
  ClientSettings settings;
  settings.timeouts.total = std::chrono::milliseconds(0);
  const auto stop = std::make_shared<platform::StopDescriptor>();
  settings.stop = stop;
  std::ofstream(test::certificate_folder() + "/sample-reply")
      << R"({"status": 200, "body_size": 1000, "length": 1000, "framing": "hold"})";
  auto held = Client(settings).open(get("/api/bandapp/v1/samples/b.wav"));
  ASSERT_TRUE(held) << held.error().detail;
  ASSERT_FALSE(test::next_head(service.child).empty());
  char buffer[2000];
  ASSERT_EQ(*(*held)->read(buffer), 500u);

  std::optional<core::Expected<Response, Error>> silent;
  std::thread waiting([&] { silent = send(settings, get("/silent")); });
  ASSERT_FALSE(test::next_head(service.child).empty());
  stop->raise();
  waiting.join();
  ASSERT_FALSE(*silent);
  EXPECT_EQ(silent->error().kind, ErrorKind::cancelled);
  const auto rest = (*held)->read(buffer);
  ASSERT_FALSE(rest);
  EXPECT_EQ(rest.error().kind, ErrorKind::cancelled);

  const auto later = send(settings, get("/size/1"));
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error().kind, ErrorKind::cancelled);
  EXPECT_EQ(Client(settings).open(get("/size/1")).error().kind, ErrorKind::cancelled);
  ASSERT_TRUE(send(ClientSettings{}, get("/size/2")));
  EXPECT_TRUE(test::next_head(service.child).starts_with("GET /size/2 ")) << "the stopped requests never went out";
}

// Through a proxy: one CONNECT to the service host with the credentials
// already on it and the CONNECT-only headers, none of which reach the far
// end; the proxy environment is never read.
TEST_F(HttpsClient, ThroughAProxy) {
  Child proxy({"/usr/bin/python3", test::stand_in_script, "proxy", std::to_string(service.port)});
  const std::string proxy_port = proxy.line().value_or("0");
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
    environment.set(name, "http://127.0.0.1:1");
  environment.set("no_proxy", "divadi.nl");
  ClientSettings settings;
  settings.default_headers = {{"X-Service", "1"}};
  settings.proxy = Proxy{
      "http://127.0.0.1:" + proxy_port, "duvizu", "secret", {{"x-divadi-direct-only", "1"}, {"x-divadi-mirl", "1"}}};
  const auto reply = send(settings, get("/size/5"));
  ASSERT_TRUE(reply) << reply.error().detail;
  EXPECT_EQ(reply->body, "xxxxx");
  EXPECT_EQ(reply->raw_headers.find("Connection Established"), std::string::npos);

  const std::string connect = proxy.json_line()["connect"].get<std::string>();
  EXPECT_TRUE(connect.starts_with("CONNECT divadi.nl:443 HTTP/1.1\r\n")) << connect;
  EXPECT_TRUE(has_line(connect, "Proxy-Authorization: Basic ZHV2aXp1OnNlY3JldA==")) << connect;
  EXPECT_LT(connect.find("x-divadi-direct-only: 1"), connect.find("x-divadi-mirl: 1")) << connect;
  EXPECT_EQ(connect.find("X-Service"), std::string::npos) << connect;

  const std::string head = test::next_head(service.child);
  EXPECT_TRUE(has_line(head, "X-Service: 1")) << head;
  for (const char* hidden : {"Proxy-Authorization", "x-divadi", "ZHV2aXp1"})
    EXPECT_EQ(head.find(hidden), std::string::npos) << hidden << " in " << head;
}

// A refused CONNECT is reported with the proxy's status.
TEST_F(HttpsClient, ProxyRefusal) {
  for (const int status : {407, 403, 503}) {
    Child proxy(
        {"/usr/bin/python3", test::stand_in_script, "proxy", std::to_string(service.port), std::to_string(status)});
    ClientSettings settings;
    settings.proxy = Proxy{"http://127.0.0.1:" + proxy.line().value_or("0"), "duvizu", "wrong", {}};
    const auto reply = send(settings, get("/size/5"));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, ErrorKind::proxy_refused);
    EXPECT_EQ(reply.error().proxy_status, status);
    // Basic alone: one CONNECT, no second round after the 407.
    EXPECT_TRUE(proxy.json_line().contains("connect"));
    EXPECT_EQ(proxy.line(std::chrono::milliseconds(300)), std::nullopt);
  }
}

}  // namespace
}  // namespace network::https
