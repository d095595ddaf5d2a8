/*
 * Runs whole rounds for two devices against one in-memory service and compares what each library
 * holds with what the service stored. A Member is one device; its round() takes the settings from
 * the shared state and runs sync_round once, so the order of the calls in a test decides who sees
 * whose upload. The last test leaves the service out and feeds check_manifest directly.
 */
#include <gtest/gtest.h>

#include "cloud/agenda.hpp"
#include "cloud/round.hpp"
#include "cloud/tests/cloud_fixture.hpp"
#include "cloud/tests/fake_service.hpp"
#include "core/following/library_digest.hpp"
#include "core/json/canonical.hpp"
#include "core/sync/store.hpp"

namespace cloud {
namespace {

using core::json::Value;

const std::string id_a = "aaaaaaaa-0000-4000-8000-000000000001";
const std::string id_b = "bbbbbbbb-0000-4000-8000-000000000002";
const std::string token_a = "divadi_token1_" + std::string(64, 'a');
const std::string token_b = "divadi_token1_" + std::string(64, 'b');

// One device of the band: its library, its link and its round.
struct Member {
  // The link comes up with a library of its own, whose document is then replaced, so that edits
  // and the registration carry this device's actor name.
  Member(test::FakeService& service, const std::string& folder, const std::string& token, const std::string& actor)
      : link(folder, std::make_shared<test::ServiceClient>(service), std::make_shared<test::ServiceClient>(service),
             record(token)) {
    link.library->items.document = core::library::first_start_document(actor);
    link.library->items.document.identity.name = actor;
  }
  static Record record(const std::string& token) {
    Record r = test::linked_record();
    r.token = token;
    return r;
  }
  // Gives empty text on success and the error message otherwise. Settings and generation are
  // copied under one lock, so they belong together, and the lock is released before the round
  // starts.
  std::string round() {
    Config settings;
    std::uint64_t generation = 0;
    {
      auto locked = link.shared.state.lock();
      settings = locked->settings();
      generation = locked->generation;
    }
    auto outcome = sync_round(link.shared, settings, generation);
    return outcome ? "" : outcome.error().message;
  }
  void add_song(int i, const std::string& title) { link.library->items.put(core::testing::song(i, title)); }
  const core::sync::Store& store() { return link.library->items.document.store; }
  std::string digest() { return core::following::library_digest(link.library->items.document); }

  test::Link link;
};

// The key must exist: at() throws for a song the store does not have.
std::vector<std::string> revision_ids(const core::sync::Store& store, const std::string& key) {
  std::vector<std::string> ids;
  for (const auto& [id, revision] : store.revisions().at(key)) ids.push_back(id);
  return ids;
}

class CloudRound : public ::testing::Test {
 protected:
  // Runs after the members are built, so a round may only start from a test body. The order makes
  // `a` `entries[0]` and `b` `entries[1]`.
  CloudRound() {
    service.add_device(token_a, id_a, "Anna");
    service.add_device(token_b, id_b, "Bram");
  }
  core::testing::TemporaryFolder folder_a{"cloud-round-a"};
  core::testing::TemporaryFolder folder_b{"cloud-round-b"};
  // Declared before the two members because their clients keep a reference to it.
  test::FakeService service;
  Member a{service, folder_a.path().string(), token_a, "pc-a"};
  Member b{service, folder_b.path().string(), token_b, "pc-b"};

  // Both fallback texts differ from "none", so a missing upload or header cannot pass for a first
  // upload.
  std::string if_match_of_last_upload() {
    const auto uploads = service.requests("PUT snapshot");
    if (uploads.empty()) return "no upload";
    for (const auto& [name, value] : uploads.back().headers)
      if (name == "If-Match") return value;
    return "no If-Match";
  }
};

TEST_F(CloudRound, TwoDevicesShareOneLibrary) {
  a.add_song(1, "Alpha");
  ASSERT_EQ(a.round(), "");
  const auto registration = service.requests("PUT device");
  ASSERT_EQ(registration.size(), 1u);
  EXPECT_EQ(registration[0].body, R"({"installation_id":"pc-a","model":"","name":"pc-a","platform":""})");
  EXPECT_EQ(registration[0].token, token_a);
  EXPECT_EQ(if_match_of_last_upload(), "none");

  // B takes in the first song and then uploads its own snapshot. It still sends "none", because
  // the condition is about B's own entry, not about A's.
  ASSERT_EQ(b.round(), "");
  EXPECT_EQ(b.store().revisions().count("song:" + core::testing::song_id(1)), 1u);
  // Equal ids show that the song arrived with its revisions and was not entered anew.
  EXPECT_EQ(revision_ids(b.store(), "song:" + core::testing::song_id(1)),
            revision_ids(a.store(), "song:" + core::testing::song_id(1)));
  EXPECT_EQ(if_match_of_last_upload(), "none");

  b.add_song(2, "Beta");
  ASSERT_EQ(b.round(), "");
  ASSERT_EQ(a.round(), "");
  EXPECT_EQ(a.store().revisions().count("song:" + core::testing::song_id(2)), 1u);
  // The upload has already moved the hash it replaced to `previous`, so that is the value the
  // header must have carried.
  EXPECT_EQ(if_match_of_last_upload(), *service.entries[0].previous);
  // B needs one more round to take in what A has just uploaded before the digests can match.
  ASSERT_EQ(b.round(), "");
  EXPECT_EQ(a.digest(), b.digest());

  // Nothing new: no snapshot moves either way.
  const auto moved = service.log.size();
  // Only requests logged from `moved` onwards are checked. Neither a snapshot route nor the
  // pairing route may appear; this test sets no band link handler.
  ASSERT_EQ(a.round(), "");
  ASSERT_EQ(b.round(), "");
  for (std::size_t i = moved; i < service.log.size(); ++i) {
    const auto key = test::FakeService::key_of(service.log[i]);
    EXPECT_TRUE(key == "PUT device" || key == "GET manifest" || key == "GET agenda") << key;
  }
}

TEST_F(CloudRound, FailuresLeaveEverythingAndTheNextRoundRecovers) {
  a.add_song(1, "Alpha");
  const std::string unreachable = "Geen internet of online opslag niet bereikbaar; lokale bibliotheek behouden";
  // Fills the outer optional, so the fake service sends this reply instead of handling the route.
  const auto reply = [](long status, std::string body) {
    return [status, body](const Request&) -> std::optional<std::optional<Reply>> {
      return std::optional<Reply>(Reply{status, {}, body, false});
    };
  };
  struct Case {
    std::string route;
    test::FakeService::Override answer;
    std::string message;
  } cases[] = {
      {"GET manifest", [](const Request&) { return std::make_optional(std::optional<Reply>()); }, unreachable},
      {"GET manifest", reply(200, "{garbage"), "Online apparatenlijst is ongeldig"},
      {"GET manifest", reply(401, ""), "Apparaatcode is verlopen of ingetrokken. Maak op divadi.nl een nieuwe code."},
      {"PUT device", reply(500, ""), "Online opslag is tijdelijk niet beschikbaar; lokale gegevens blijven bruikbaar."},
      {"PUT snapshot", reply(409, ""),
       "Gelijktijdige online wijziging; de app probeert opnieuw zonder te overschrijven."},
      {"PUT snapshot", reply(200, R"({"hash":")" + std::string(64, '0') + R"("})"),
       "Online opslag heeft de upload niet bevestigd"},
      {"PUT snapshot", reply(200, "not json"), "Online bevestiging is ongeldig"},
      {"PUT snapshot", [](const Request&) { return std::make_optional(std::optional<Reply>()); },
       "Online upload onderbroken; lokale bibliotheek behouden"},
  };
  // A file that does not exist reads as empty text, so the comparison at the end also notices
  // settings written to a file that was not there before.
  const std::string settings_before = test::file_text(a.link.shared.settings_path);
  // No case gets a snapshot stored, so the song is still waiting to go up at the next one. The
  // overridden uploads skip the fake's storage even with status 200, which is why `current` stays
  // empty there as well.
  for (const auto& c : cases) {
    const std::string digest = a.digest();
    service.overrides[c.route] = c.answer;
    EXPECT_EQ(a.round(), c.message) << c.route;
    EXPECT_EQ(a.digest(), digest);
    EXPECT_FALSE(service.entries[0].current) << c.route;
    // Without this the failing manifest route would stop the later cases before they reach their
    // own route.
    service.overrides.clear();
  }
  EXPECT_EQ(test::file_text(a.link.shared.settings_path), settings_before);
  // The same device, with nothing reset, now completes the upload that failed in each case.
  EXPECT_EQ(a.round(), "");
  EXPECT_TRUE(service.entries[0].current);
}

TEST_F(CloudRound, ChangesOnBothSidesMergeBeforeTheUpload) {
  a.add_song(1, "Alpha");
  ASSERT_EQ(a.round(), "");
  b.add_song(2, "Beta");
  ASSERT_EQ(b.round(), "");
  // A changes while B's newer snapshot waits online: A's next round merges it
  // and uploads over A's own current snapshot.
  a.add_song(3, "Gamma");
  // Copied before the round, since the upload moves this hash to `previous`.
  const std::string own_before = *service.entries[0].current;
  ASSERT_EQ(a.round(), "");
  EXPECT_EQ(if_match_of_last_upload(), own_before);
  // The song from B is in A's library after the same round that uploaded.
  EXPECT_EQ(a.store().revisions().count("song:" + core::testing::song_id(2)), 1u);
  // What goes up is the library's "sync/export" value written out, byte for byte.
  const auto exported = a.link.library->run_action("sync/export", Value::object());
  ASSERT_TRUE(exported.ok());
  EXPECT_EQ(service.requests("PUT snapshot").back().body, core::json::canonical_text(*exported));
}

// What was imported of a device is recorded by its snapshot's hash: the
// device's next snapshot is new and merges.
TEST_F(CloudRound, ADevicesNextSnapshotMergesAfterItsFirst) {
  a.add_song(1, "Alpha");
  ASSERT_EQ(a.round(), "");
  ASSERT_EQ(b.round(), "");
  ASSERT_EQ(b.store().revisions().count("song:" + core::testing::song_id(1)), 1u);
  a.add_song(3, "Gamma");
  ASSERT_EQ(a.round(), "");
  ASSERT_EQ(b.round(), "");
  EXPECT_EQ(b.store().revisions().count("song:" + core::testing::song_id(3)), 1u);
  // B made no changes of its own, so after both merges the two libraries must be the same.
  EXPECT_EQ(a.digest(), b.digest());
}

TEST_F(CloudRound, UnusableSnapshotIsRecordedAndSkipped) {
  b.add_song(2, "Beta");
  ASSERT_EQ(b.round(), "");
  const std::string hash = *service.entries[1].current;
  // The stored bytes gain a blank: the manifest lists their size, but the
  // hash no longer names them.
  service.blobs[hash] += " ";
  // The round still succeeds: a bad package from another device becomes a warning, not an error.
  ASSERT_EQ(a.round(), "");
  // The hash is kept per device, so the entry stands for this one snapshot of B.
  EXPECT_EQ(a.link.shared.state.lock()->unusable.at(id_b), hash);
  EXPECT_EQ(a.link.shared.state.lock()->warning,
            "Een online apparaat heeft een onbruikbaar pakket. De eigen bibliotheek is behouden; andere apparaten "
            "worden wel bijgewerkt.");
  EXPECT_EQ(a.store().revisions().count("song:" + core::testing::song_id(2)), 0u);
  // The second round sees the same hash in the manifest, so the number of downloads must not grow.
  const auto downloads = service.requests("GET snapshots/" + id_b + "/" + hash).size();
  ASSERT_EQ(a.round(), "");
  EXPECT_EQ(service.requests("GET snapshots/" + id_b + "/" + hash).size(), downloads);
}

TEST_F(CloudRound, PairingGoesThroughTheHandler) {
  const Pairing own{"divadi-peer-1:" + std::string(63, '0') + "1", id_a};
  std::vector<std::optional<Pairing>> given;
  // The handler is given the link found online and returns the one this device wants there. A
  // finds none and offers its own, which leads to the upload; B is given A's link and returns
  // none.
  ASSERT_TRUE(set_band_link_handler(a.link.shared, [&](const std::optional<Pairing>& online) {
    given.push_back(online);
    return core::Result<std::optional<Pairing>>(std::optional<Pairing>(own));
  }));
  ASSERT_TRUE(set_band_link_handler(b.link.shared, [&](const std::optional<Pairing>& online) {
    given.push_back(online);
    return core::Result<std::optional<Pairing>>(std::optional<Pairing>());
  }));
  ASSERT_EQ(a.round(), "");
  ASSERT_EQ(service.requests("PUT pairing").size(), 1u);
  EXPECT_EQ(service.requests("PUT pairing")[0].body, pairing_text(own));
  ASSERT_EQ(b.round(), "");
  // One call for each round, A's first: nothing was online for A, and B received exactly what A
  // had stored.
  ASSERT_EQ(given.size(), 2u);
  EXPECT_EQ(given[0], std::nullopt);
  EXPECT_EQ(given[1], own);
  EXPECT_EQ(b.link.shared.state.lock()->warning, "");

  // A filled outer optional with no reply inside: the connection gives no answer. The round must
  // still succeed and only leave a warning.
  service.overrides["GET pairing"] = [](const Request&) { return std::make_optional(std::optional<Reply>()); };
  ASSERT_EQ(b.round(), "");
  EXPECT_EQ(b.link.shared.state.lock()->warning, "Lokale koppeling volgt later: Bandkoppeling online niet bereikbaar");
}

TEST(CloudManifest, Checks) {
  const std::string hash(64, 'a');
  const auto manifest = [&](std::vector<Device> devices) {
    return Manifest{"divadi-cloud-1", id_a, std::move(devices), 6291456};
  };
  // The snapshot is exactly as large as the limit and must pass; 6291457 in the table below is one
  // byte too many.
  const Device own{id_a, "Anna", Snapshot{hash, 6291456}, std::nullopt};
  const std::string unknown = "Onbekende online bibliotheek";
  const std::string invalid = "Online apparatenlijst is ongeldig";
  // The largest number of devices that is accepted.
  std::vector<Device> many(128, own);
  // Pads the number to 12 digits: for 7 the text is twelve zeros and "7", 13 characters, and
  // dropping as many as the number has digits leaves "000000000007". The first 24 characters of
  // `id_a` go in front, so the ids differ only at the end.
  for (std::size_t i = 0; i < many.size(); ++i)
    many[i].id =
        id_a.substr(0, 24) + (std::string(12, '0') + std::to_string(i + 1)).substr(std::to_string(i + 1).size());
  many[0].id = id_a;
  // The rows sit on both sides of each bound. The limit in the manifest must be exactly 6291456,
  // so one less is refused. A name may have 80 letters but not 81, and a tab or U+0085 is refused
  // while U+00A0 passes. A hash needs 64 lowercase hex digits, and `previous` is checked as well
  // as `current`.
  struct Case {
    Manifest manifest;
    std::string expected;
  } cases[] = {
      {manifest({own}), ""},
      {manifest(many), ""},
      {manifest({}), unknown},
      {Manifest{"divadi-cloud-2", id_a, {own}, 6291456}, unknown},
      {Manifest{"divadi-cloud-1", id_a, {own}, 6291455}, unknown},
      {manifest({own, own}), invalid},
      {manifest({Device{"not-a-uuid", "x", {}, {}}, own}), invalid},
      {manifest({Device{id_a, std::string(80, 'n'), {}, {}}}), ""},
      {manifest({Device{id_a, std::string(81, 'n'), {}, {}}}), invalid},
      {manifest({Device{id_a, "a\tb", {}, {}}}), invalid},
      {manifest({Device{id_a, "a\u0085b", {}, {}}}), invalid},
      {manifest({Device{id_a, "a\u00a0b", {}, {}}}), ""},
      {manifest({Device{id_a, "A", Snapshot{std::string(63, 'a') + "A", 1}, {}}}), invalid},
      {manifest({Device{id_a, "A", Snapshot{std::string(63, 'a'), 1}, {}}}), invalid},
      {manifest({Device{id_a, "A", {}, Snapshot{hash, 6291457}}}), invalid},
      {manifest({Device{id_b, "B", {}, {}}}), "Eigen apparaat ontbreekt in de online bibliotheek"},
  };
  for (const auto& c : cases) {
    auto checked = check_manifest(c.manifest);
    EXPECT_EQ(checked ? "" : checked.error().message, c.expected) << c.manifest.devices.size();
  }
  // Device 129 also repeats an id. The message is the one for an unknown library and not the one
  // for a double entry, so the number of devices is checked first.
  many.push_back(own);
  EXPECT_EQ(check_manifest(manifest(many)).error().message, unknown);
}

}  // namespace
}  // namespace cloud
