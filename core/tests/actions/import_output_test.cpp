// What the imports write at a band's scale, pinned by digest: the preview's
// answer, the library file and the answer of a BandHelper import, and the
// library file after each of five calendar refreshes in turn. The digests
// were taken from the imports as they stood before they were made fast, so
// any change to a byte that a band's devices or files would see fails here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/actions/run_action.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/library/document.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/file_text.hpp"
#include "core/tests/import_samples.hpp"
#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using testing::TemporaryFolder;

struct Written {
  std::string reply;  // canonical text of the answer
  std::string file;   // the library file afterwards; empty without one
};

// Runs `path` with the sample request on a first-start library, saved into
// `folder` when one is given.
Written run_bandhelper(const char* path, const std::string& folder) {
  testing::FakeInputs platform(1'714'000'000'000);
  live::ActionInputs inputs{platform, nullptr};
  live::LiveLibrary live;
  live.library = library::LibraryState{library::first_start_document("pc-1"), folder + "/library.json", folder.empty()};
  auto read = json::read_document(testing::bandhelper_sample_request(), testing::fixture_json_bytes);
  EXPECT_TRUE(read.ok());
  const auto reply = actions::run_action(live, path, std::move(read->value), inputs, &read->notes);
  EXPECT_TRUE(reply.ok()) << testing::message_of(reply);
  if (!reply.ok()) return {};
  return {json::canonical_text(*reply), folder.empty() ? "" : testing::file_text(folder + "/library.json")};
}

TEST(ImportOutput, BandhelperPreviewAnswersAsBefore) {
  const Written preview = run_bandhelper("library/preview_bandhelper", "");
  EXPECT_EQ(crypto::sha256_hex(preview.reply), "8c9deedc49bb45ba481c1a649eb77c0a88d4a1a355a5f691b5baa14070e5c960");
}

TEST(ImportOutput, BandhelperImportWritesAsBefore) {
  const TemporaryFolder folder("import-output-bandhelper");
  const Written imported = run_bandhelper("library/import_bandhelper", folder.path().string());
  EXPECT_EQ(crypto::sha256_hex(imported.file), "abdbd0522fe80ffb42982801f8fee17b21f571d96aa22f560720db0ad216a7ca");
  EXPECT_EQ(crypto::sha256_hex(imported.reply), "2802da4ee395ae4c2face906e7bcc462ca0307cdff1d4a7fdffda086b7930c74");
}

// Each refresh rewrites all 1,000 appointments: the file after each one.
TEST(ImportOutput, CalendarRefreshesWriteAsBefore) {
  const TemporaryFolder folder("import-output-calendar");
  const std::string file = (folder.path() / "library.json").string();
  library::LibraryState library{library::first_start_document("pc-1"), file, false};
  library.document.agenda_feed_url = "https://divadi.nl/agenda.ics";
  const library::CalendarReader reader;
  std::vector<std::string> digests;
  for (int version = 0; version < 5; ++version) {
    const auto imported = testing::import_feed_text(library, testing::sample_calendar(1'000, true, version), reader);
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    EXPECT_EQ(*imported, 1'000u);
    digests.push_back(crypto::sha256_hex(testing::file_text(file)));
  }
  EXPECT_EQ(digests, (std::vector<std::string>{"a1ed8f223874ffed31627b3bfd1017494b751027d3a1826f246833008b9e6ab9",
                                               "a4aa36d899906a1bb3c37be8b06fb7cd5715f049a129401a330a374c2fac2762",
                                               "2a47d3b09a42304496d8d96970a21d81ce341cde70fa2f0b61cd91bfd832beb2",
                                               "232fa0888a851b5ceb9201ec7208a31d6b9e6caaecaf2265e5bc285bd49f6f33",
                                               "43ba3ffb30d5c239146a7e12e6a4fed3995dd55ca3e9dad109ac623a79b62305"}));
}

}  // namespace
}  // namespace core
