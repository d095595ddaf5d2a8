// The sample fetcher against a loopback HTTPS stand-in of the web service.

#include "app/services/sample_fetch.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/tests/fakes.hpp"
#include "core/crypto/sha256.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "network/companion/apps.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "output/tests/device_audio_fakes.hpp"

namespace app {
namespace {

using output::local_audio::Clip;

// The stand-in's bodies are runs of 's'.
const Clip clip{"ZVS_PH0001.wav", "Eén", 1000, core::crypto::sha256_hex(std::string(1000, 's'))};

class SampleFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(service.port, 0);
    network::test::point_service_at(environment, service.port);
    // No other process's proxy: requests go out directly.
    environment.set(network::companion::override_variable(network::companion::CompanionApp::setlist), folder.path());
    cloud->token = "divadi_token1_abc";
  }
  // `framing` "cut": half the body, then the connection closes; "hold":
  // half, and the rest once `release()` was called.
  void answer(int status, std::size_t body_size, std::optional<std::size_t> length, const char* framing = nullptr) {
    core::json::Value spec{{"status", status}, {"body_size", body_size}, {"length", nullptr}, {"framing", nullptr}};
    if (length) spec["length"] = *length;
    if (framing != nullptr) spec["framing"] = framing;
    std::filesystem::remove(release_file);
    std::ofstream(network::test::certificate_folder() + "/sample-reply") << spec.dump();
  }
  void release() { std::ofstream{release_file}; }
  std::string read_all(output::local_audio::ByteStream& stream) {
    std::string text;
    char buffer[300];
    for (auto n = stream.read(buffer); n && *n > 0; n = stream.read(buffer)) text.append(buffer, *n);
    return text;
  }

  const std::string release_file = network::test::certificate_folder() + "/sample-release";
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

// The body is handed over as it arrives: its first half is read while the
// service still holds the second back (which it never sends unless asked),
// so nothing waits for the whole body.
TEST_F(SampleFetch, BodyArrivesAsItComes) {
  answer(200, 1000, 1000, "hold");
  auto fetched = fetcher.fetch(clip);
  ASSERT_TRUE(fetched) << fetched.error().message;
  std::string text;
  char buffer[300];
  while (text.size() < 500) {
    const auto n = (*fetched)->read(buffer);
    ASSERT_TRUE(n && *n > 0);
    text.append(buffer, *n);
  }
  EXPECT_EQ(text.size(), 500u);
  release();
  text += read_all(**fetched);
  EXPECT_EQ(text, std::string(1000, 's'));
}

// A whole download run through the fetcher: only a body of the clip's size
// and digest takes the file's name. A cut, long or short body ends the run
// with its text, leaves no partial file and keeps the file stored before.
TEST_F(SampleFetch, DownloadRun) {
  const struct {
    std::size_t body;
    std::optional<std::size_t> length;
    const char* framing;
    const char* error;  // "" for a stored sample
  } cases[] = {
      {1000, 1000, nullptr, ""},
      {1000, std::nullopt, nullptr, ""},
      {1000, 1000, "cut", "Sampledownload onderbroken; opgeslagen samples behouden"},
      {5000, std::nullopt, nullptr, "Samplebestand is groter dan verwacht"},
      {999, std::nullopt, nullptr, "Samplecontrole mislukt; download opnieuw"},
  };
  core::testing::FakeInputs inputs;
  const std::string samples = folder.file("samples");
  const std::string stored = samples + "/" + clip.file;
  for (const auto& c : cases) {
    std::filesystem::create_directories(samples);
    std::ofstream(stored) << "damaged";
    answer(200, c.body, c.length, c.framing);
    auto audio = output::local_audio::open_local_audio({clip}, samples, inputs);
    install_audio_player(*audio, std::make_shared<output::testing::FakePlayer>());
    install_sample_fetcher(*audio, std::make_shared<CloudSampleFetcher>(cloud, std::vector{clip}));
    ASSERT_TRUE(start_download(audio));
    join_download(*audio, std::chrono::seconds(120));
    EXPECT_EQ(audio->store.lock()->error, c.error) << c.body;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(samples)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{clip.file}) << c.body;
    const bool good = std::string_view(c.error).empty();
    std::ifstream in(stored);
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(content, good ? std::string(1000, 's') : "damaged") << c.body;
  }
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
