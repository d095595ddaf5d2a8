// The sample fetcher against a loopback HTTPS stand-in of the web service.

#include "app/services/sample_fetch.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "app/tests/fakes.hpp"
#include "network/companion/apps.hpp"
#include "network/tests/https/stand_ins.hpp"

namespace app {
namespace {

using output::local_audio::Clip;

const Clip clip{"ZVS_PH0001.wav", "Eén", 1000, std::string(64, 'a')};

class SampleFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service.port, 0);
    network::test::point_service_at(environment, service.port);
    // No other process's proxy: requests go out directly.
    environment.set(network::companion::override_variable(network::companion::CompanionApp::setlist), folder.path());
    cloud->token = "divadi_token1_abc";
  }
  void answer(int status, std::size_t body_size, std::optional<std::size_t> length) {
    core::json::Value spec{{"status", status}, {"body_size", body_size}, {"length", nullptr}};
    if (length) spec["length"] = *length;
    std::ofstream(network::test::certificate_folder() + "/sample-reply") << spec.dump();
  }
  std::string read_all(output::local_audio::ByteStream& stream) {
    std::string text;
    char buffer[300];
    for (auto n = stream.read(buffer); n && *n > 0; n = stream.read(buffer)) text.append(buffer, *n);
    return text;
  }

  network::test::ServiceStandIn service;
  network::test::ScopedEnvironment environment;
  network::test::ScratchFolder folder;
  std::shared_ptr<testing::FakeCloud> cloud = std::make_shared<testing::FakeCloud>(std::make_shared<testing::Events>());
  CloudSampleFetcher fetcher{cloud, {clip}};
};

// Each answer of the web service, and what the fetcher makes of it.
TEST_F(SampleFetch, Answers) {
  const struct {
    int status;
    std::size_t body;
    std::optional<std::size_t> length;
    const char* message;  // nullptr: the body arrives
  } cases[] = {
      {200, 1000, 1000, nullptr},
      {200, 1000, std::nullopt, nullptr},
      {200, 999, 999, "Samplegrootte wijkt af; bestand niet opgeslagen"},
      {206, 1000, 1000, "Sample ophalen mislukt (HTTP 206); bewaarde samples blijven beschikbaar."},
      {302, 0, 0, "Sample ophalen mislukt (HTTP 302); bewaarde samples blijven beschikbaar."},
      {401, 0, 0,
       "De online koppeling is verlopen of ingetrokken. Koppel dit toestel opnieuw; opgeslagen samples blijven "
       "beschikbaar."},
      {404, 0, 0, "Dit sample staat nog niet klaar op de website; bewaarde samples blijven beschikbaar."},
      {503, 0, 0, "Dit sample staat nog niet klaar op de website; bewaarde samples blijven beschikbaar."},
  };
  for (const auto& c : cases) {
    answer(c.status, c.body, c.length);
    auto fetched = fetcher.fetch(clip);
    if (c.message == nullptr) {
      ASSERT_TRUE(fetched) << fetched.error().message;
      EXPECT_EQ(read_all(**fetched), std::string(1000, 's'));
    } else {
      ASSERT_FALSE(fetched) << c.status;
      EXPECT_EQ(fetched.error().message, c.message);
    }
  }
}

// The request itself: the sample's path, the token and the two accepts.
TEST_F(SampleFetch, Request) {
  answer(200, 1000, 1000);
  ASSERT_TRUE(fetcher.fetch(clip));
  const std::string head = network::test::next_head(service.child);
  EXPECT_TRUE(head.starts_with("GET /api/bandapp/v1/samples/ZVS_PH0001.wav HTTP/1.1\r\n")) << head;
  for (const char* line : {"Authorization: Bearer divadi_token1_abc", "Accept: audio/wav", "Accept-Encoding: identity"})
    EXPECT_NE(head.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line << " in " << head;
}

// A longer body than the clip stops one byte past its size, for the
// caller's own size check.
TEST_F(SampleFetch, LongBodyCappedForTheCaller) {
  answer(200, 5000, std::nullopt);
  auto fetched = fetcher.fetch(clip);
  ASSERT_TRUE(fetched);
  EXPECT_EQ(read_all(**fetched).size(), 1001u);
}

// No token, a gone cloud worker, a clip not in the catalogue, no connection.
TEST_F(SampleFetch, Refusals) {
  Clip changed = clip;
  changed.bytes = 999;
  auto fetched = fetcher.fetch(changed);
  EXPECT_EQ(fetched.error().message, "Onbekend samplebestand");
  environment.set("DIVADI_SERVICE_TEST_ADDRESS", "127.0.0.1:1");
  EXPECT_EQ(fetcher.fetch(clip).error().message,
            "Geen verbinding met de samplebibliotheek. Opgeslagen samples blijven offline werken.");
  cloud->token.reset();
  const std::string not_linked = "Koppel dit toestel eerst aan de online DIVADI-bibliotheek om samples op te halen";
  EXPECT_EQ(fetcher.fetch(clip).error().message, not_linked);
  cloud.reset();
  CloudSampleFetcher orphan{std::weak_ptr<CloudWorker>(), {clip}};
  EXPECT_EQ(orphan.fetch(clip).error().message, not_linked);
}

}  // namespace
}  // namespace app
