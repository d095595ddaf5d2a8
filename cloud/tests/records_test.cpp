/*
 * Pins down how replies from the service turn into a body, a record or a message. The first tests
 * feed replies and JSON texts straight to the readers. The download tests go through a Link with a
 * scripted service and tell three outcomes apart: a store, an unusable package and a failure of
 * the request itself.
 */
#include <gtest/gtest.h>

#include "cloud/records.hpp"
#include "cloud/snapshots.hpp"
#include "cloud/tests/cloud_fixture.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/sync/package.hpp"

namespace cloud {
namespace {

// The "body " in front keeps a body that was read apart from an error message in the same string.
std::string read_text(Reply reply, std::size_t limit) {
  auto body = read_response(std::move(reply), limit);
  return body ? "body " + *body : body.error().message;
}

// Each row is read with a limit of 4 bytes: "1234" just fits and "12345" does not. A declared size
// of 5 is refused even with an empty body, and a broken reply is refused although its 2 bytes
// would fit.
TEST(CloudReplies, StatusAndSizeTable) {
  const std::string unavailable = "Online opslag is tijdelijk niet beschikbaar; lokale gegevens blijven bruikbaar.";
  const std::string refused = "Apparaatcode is verlopen of ingetrokken. Maak op divadi.nl een nieuwe code.";
  struct Case {
    Reply reply;
    std::string expected;
  } cases[] = {
      {{200, {}, "1234", false}, "body 1234"},
      {{204, 4, "1234", false}, "body 1234"},
      {{200, {}, "12345", false}, "Online pakket is te groot"},
      {{200, 5, "", false}, "Online pakket is te groot"},
      {{200, {}, "12", true}, "Online download onderbroken; lokale gegevens behouden"},
      {{401, {}, "", false}, refused},
      {{403, {}, "", false}, refused},
      {{402, {}, "", false}, unavailable},
      {{404, {}, "", false}, "Online momentopname is intussen vernieuwd; de app probeert opnieuw."},
      {{409, {}, "", false}, "Gelijktijdige online wijziging; de app probeert opnieuw zonder te overschrijven."},
      {{302, {}, "", false}, unavailable},
      {{503, {}, "", false}, unavailable},
      {{101, {}, "", false}, unavailable},
  };
  for (const auto& c : cases) EXPECT_EQ(read_text(c.reply, 4), c.expected) << c.reply.status;
}

TEST(CloudReplies, RecordReaders) {
  const std::string hash(64, 'a');
  const std::string device = R"({"id":"d","name":"n","installation_id":"i","revoked_at":null})";
  // Unknown fields and a newline at the end are accepted, and a `current` of null reads the same
  // as one that is left out.
  auto manifest = read_manifest(R"({"protocol":"p","device_id":"d","devices":[)" + device +
                                R"(,{"id":"e","name":"m","current":null,"previous":{"hash":")" + hash +
                                R"(","size":3}}],"max_bytes":1,"extra":true})" + "\n");
  ASSERT_TRUE(manifest);
  ASSERT_EQ(manifest->devices.size(), 2u);
  EXPECT_FALSE(manifest->devices[0].current);
  EXPECT_FALSE(manifest->devices[1].current);
  EXPECT_EQ(manifest->devices[1].previous->size, 3u);
  // A record may also come as an array with its fields in order. The texts after this one must
  // fail: a second value behind the first, a repeated key, and a size that is negative or has a
  // fraction.
  EXPECT_TRUE(read_manifest(R"(["p","d",[["d","n"]],1])"));
  EXPECT_FALSE(read_manifest(R"({"protocol":"p","device_id":"d","devices":[],"max_bytes":1} {})"));
  EXPECT_FALSE(read_manifest(R"({"protocol":"p","protocol":"p","device_id":"d","devices":[],"max_bytes":1})"));
  EXPECT_FALSE(read_manifest(R"({"protocol":"p","device_id":"d","devices":[],"max_bytes":-1})"));
  EXPECT_FALSE(read_manifest(R"({"protocol":"p","device_id":"d","devices":[],"max_bytes":1.5})"));

  const std::string link = R"({"code":"c","leader":"l"})";
  // The outer optional tells whether the text could be read, the inner one whether it holds a band
  // link. An envelope without a link is therefore a good answer, not an error.
  EXPECT_EQ(read_envelope(R"({"pairing":)" + link + "}"), std::optional<std::optional<Pairing>>(Pairing{"c", "l"}));
  for (const std::string none : {"{}", R"({"pairing":null})", R"({"other":1})"})
    EXPECT_EQ(read_envelope(none), std::optional<std::optional<Pairing>>(std::optional<Pairing>())) << none;
  // An extra field is refused inside the link itself, although the envelope around it may carry
  // one.
  for (const std::string bad : {"", "\"text\"", "7", R"({"pairing":{"code":"c","leader":"l","x":1}})",
                                R"({"pairing":null,"pairing":null})", R"({"pairing":null} x)"})
    EXPECT_FALSE(read_envelope(bad)) << bad;
}

class CloudDownload : public ::testing::Test {
 protected:
  // The smallest package that can be used: an export of an empty store, in canonical text.
  std::string package = core::json::canonical_text(
      core::sync::export_package(core::sync::Store(std::string(core::sync::store_format), "divadi")));
  core::testing::TemporaryFolder folder{"cloud-download"};
  test::Link link{folder.path().string(), test::linked_record()};

  // Queues exactly one reply and then downloads, so the calls in a test do not disturb each other.
  std::string outcome(const std::string& body, const Snapshot& reference, long status = 200) {
    link.service->reply(status, body);
    const auto download = download_snapshot(link.shared, link.shared.state.lock()->settings(), "dev", reference);
    if (std::holds_alternative<core::sync::Store>(download)) return "store";
    if (std::holds_alternative<Unusable>(download)) return "unusable";
    return std::get<core::Failure>(download).message;
  }
};

TEST_F(CloudDownload, ChecksBeforeTheContentIsRead) {
  const std::string hash = core::crypto::sha256_hex(package);
  EXPECT_EQ(outcome(package, {hash, package.size()}), "store");
  EXPECT_EQ(link.service->requests[0].url, "https://divadi.nl/api/bandapp/v1/snapshots/dev/" + hash);
  // The hash is right in these two, so the size alone, one byte off either way, makes the package
  // unusable.
  EXPECT_EQ(outcome(package, {hash, package.size() + 1}), "unusable");
  EXPECT_EQ(outcome(package, {hash, package.size() - 1}), "unusable");
  // A blank behind the JSON does no harm once hash and size include it.
  EXPECT_EQ(outcome(package + " ", {core::crypto::sha256_hex(package + " "), package.size() + 1}), "store");
  const std::string object = "{}";
  // Hash and size match here and for the doubled package below; it is the content that is turned
  // down.
  EXPECT_EQ(outcome(object, {core::crypto::sha256_hex(object), 2}), "unusable");
  const std::string twice = package + package;
  EXPECT_EQ(outcome(twice, {core::crypto::sha256_hex(twice), twice.size()}), "unusable");
  EXPECT_EQ(outcome("", {hash, 0}, 404), "Online momentopname is intussen vernieuwd; de app probeert opnieuw.");
  // One byte above 6291456. This and a missing answer are failures, not unusable packages.
  const std::string too_large(6'291'457, ' ');
  EXPECT_EQ(outcome(too_large, {hash, 1}), "Online pakket is te groot");
  link.service->no_answer();
  EXPECT_TRUE(std::holds_alternative<core::Failure>(
      download_snapshot(link.shared, link.shared.state.lock()->settings(), "dev", {hash, 1})));
}

}  // namespace
}  // namespace cloud
