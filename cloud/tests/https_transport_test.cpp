// The online link's transport against the HTTPS client's loopback stand-in
// (network/tests/https/tls_stand_in.py): where a reply fails decides whether
// it counts as no answer or as a body that broke off.

#include "cloud/https_transport.hpp"

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"
#include "core/maker_origin.hpp"
#include "network/tests/https/stand_ins.hpp"

namespace cloud {
namespace {

// The transport, with the web service host sent to the stand-in.
class CloudHttpsTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service.port, 0);
    network::test::point_service_at(environment, service.port);
    transport = document_transport(1 << 20);
    ASSERT_TRUE(transport);
  }

  network::test::ServiceStandIn service;
  network::test::ScopedEnvironment environment;
  std::shared_ptr<Transport> transport;
};

TEST_F(CloudHttpsTransport, NoAnswerOrBrokenOff) {
  // `body_size` 0: the connection closes without an answer.
  const struct {
    int body_size;
    bool answered;
    std::size_t kept;
  } cases[] = {{0, false, 0}, {1, true, 0}, {1000, true, 500}};
  for (const auto& c : cases) {
    const std::string path = c.body_size == 0 ? "/close" : network::test::cut_sample_reply(c.body_size);
    const auto reply = transport->send({"GET", std::string(core::maker_origin) + path, "t", {}, {}}, 1 << 20);
    ASSERT_EQ(reply.has_value(), c.answered) << c.body_size;
    if (!reply) continue;
    EXPECT_TRUE(reply->broken) << c.body_size;
    EXPECT_EQ(reply->status, 200) << c.body_size;
    EXPECT_EQ(reply->body.size(), c.kept) << c.body_size;
  }
}

// A body asked to be hashed comes with the SHA-256 of what was kept of it,
// read into the room's memory; a request without an answer leaves the room
// as it was.
TEST_F(CloudHttpsTransport, HashesTheBodyItKeepsInTheRoomGiven) {
  const auto request = [&](const std::string& path, std::string* room) {
    Request r{"GET", std::string(core::maker_origin) + path, "t", {}, {}};
    r.hash_body = true;
    r.body_room = room;
    return r;
  };
  const struct {
    int body_size;
    std::size_t cap;
    std::size_t kept;
  } cases[] = {{300'000, 1 << 20, 300'000}, {300'000, 4'096, 4'096}, {0, 1 << 20, 0}, {1, 1 << 20, 1}};
  for (const auto& c : cases) {
    std::string room;
    room.reserve(1 << 20);
    const char* memory = room.data();
    const auto reply = transport->send(request("/size/" + std::to_string(c.body_size), &room), c.cap);
    ASSERT_TRUE(reply) << c.body_size;
    EXPECT_EQ(reply->body.size(), c.kept) << c.body_size;
    EXPECT_EQ(reply->body.data(), memory) << c.body_size;
    ASSERT_TRUE(reply->body_sha256) << c.body_size;
    EXPECT_EQ(*reply->body_sha256, core::crypto::sha256(reply->body)) << c.body_size;
  }

  std::string room = "held";
  const char* memory = room.data();
  EXPECT_FALSE(transport->send(request("/close", &room), 1 << 20));
  EXPECT_EQ(room, "held");
  EXPECT_EQ(room.data(), memory);

  const auto unhashed = transport->send({"GET", std::string(core::maker_origin) + "/size/10", "t", {}, {}}, 1 << 20);
  ASSERT_TRUE(unhashed);
  EXPECT_EQ(unhashed->body, std::string(10, 'x'));
  EXPECT_FALSE(unhashed->body_sha256);
}

}  // namespace
}  // namespace cloud
