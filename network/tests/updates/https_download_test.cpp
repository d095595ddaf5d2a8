// The download over the real HTTPS adapter against the loopback stand-in:
// the answer's head reaches the download before its body, so a wrong
// announced length is refused before any file is made, and an answer that
// never came is told apart from one cut off after its head.

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"
#include "core/maker_origin.hpp"
#include "network/companion/apps.hpp"
#include "network/tests/https/stand_ins.hpp"
#include "network/tests/updates/scratch_folder.hpp"
#include "network/updates/download.hpp"
#include "network/updates/https_fetch.hpp"

namespace network::updates {
namespace {

using core::json::Value;

TEST(HttpsDownload, RefusesTheAnnouncedLengthBeforeAnyFile) {
  test::ServiceStandIn service;
  ASSERT_NE(service.port, 0);
  test::ScopedEnvironment environment;
  testing::ScratchFolder folder{"https-download"};
  // No other process's proxy: requests go out directly.
  environment.set(companion::override_variable(companion::CompanionApp::setlist), folder.path());
  test::point_service_at(environment, service.port);
  // The samples path: the head announcing one byte, then the connection closes.
  const std::string head_alone = test::cut_sample_reply(1);

  const struct {
    std::string path;
    std::string body;
    std::uint64_t expected_size;
    std::optional<std::string> message;
  } cases[] = {
      {"/size/70000", std::string(70'000, 'x'), 70'000, std::nullopt},
      {"/stream/5", "datadatadatadatadata", 20, std::nullopt},
      {"/size/70000", std::string(70'000, 'x'), 70'001, "De ontvangen bestandsgrootte wijkt af; update niet bewaard"},
      {"/size/70000", std::string(70'000, 'x'), 69'999, "De ontvangen bestandsgrootte wijkt af; update niet bewaard"},
      {"/status/404", "no", 2, "Downloadserver tijdelijk niet beschikbaar"},
      {"/redirect", "", 1, "Downloadserver tijdelijk niet beschikbaar"},
      {"/close", "", 1, "Update downloaden mislukt. Probeer het later opnieuw."},
      {head_alone, "s", 1, "Download onderbroken"}};
  for (const auto& c : cases) {
    testing::ScratchFolder managed{"https-download-managed"};
    const DownloadRequest request{
        .url = std::string(core::maker_origin) + c.path,
        .expected_size = c.expected_size,
        .part_path = managed.file(".divadi-update-0.part"),
        .release = Value{{"version", "1.0.0"}, {"size", c.expected_size}, {"sha256", core::crypto::sha256_hex(c.body)}},
        .final_path = managed.file("DIVADI_zezododa_1.0.0.zip"),
        .platform = "linux",
        .managed_folder = managed.path(),
        .app = "zezododa"};
    const auto result = download_release(request, https_fetch());
    if (!c.message) {
      ASSERT_TRUE(result.ok()) << c.path << ": " << result.error().message;
      EXPECT_EQ(testing::read_file(request.final_path), c.body);
      continue;
    }
    ASSERT_FALSE(result.ok()) << c.path;
    EXPECT_EQ(result.error().message, *c.message) << c.path;
    EXPECT_FALSE(std::filesystem::exists(request.part_path)) << c.path << " " << c.expected_size;
  }
}

}  // namespace
}  // namespace network::updates
