// The online link's transport against the HTTPS client's loopback stand-in
// (network/tests/https/tls_stand_in.py): where a reply fails decides whether
// it counts as no answer or as a body that broke off.

#include "cloud/https_transport.hpp"

#include <gtest/gtest.h>

#include "core/maker_origin.hpp"
#include "network/tests/https/stand_ins.hpp"

namespace cloud {
namespace {

TEST(CloudHttpsTransport, NoAnswerOrBrokenOff) {
  network::test::ServiceStandIn service;
  ASSERT_NE(service.port, 0);
  network::test::ScopedEnvironment environment;
  network::test::point_service_at(environment, service.port);
  const auto transport = document_transport(1 << 20);
  ASSERT_TRUE(transport);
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

}  // namespace
}  // namespace cloud
