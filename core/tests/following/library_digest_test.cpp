/*
 * Pins down the exact text behind library_digest by building small libraries in memory and
 * comparing digests. Expected values are a fixed SHA-256, a hash of JSON assembled by hand, or a
 * digest taken before edits that must not count. The commit helper returns each new revision id,
 * because those ids are part of the hashed text.
 */
#include "core/following/library_digest.hpp"

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"
#include "core/sync/commit.hpp"

namespace core::following {
namespace {

const std::string device = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";

std::string commit(library::Data& d, const std::string& key, json::Value value, const sync::RevisionIds& expected,
                   std::uint64_t at) {
  auto id = sync::commit_change(d.store, key, device, std::move(value), expected, at);
  EXPECT_TRUE(id.ok());
  // A failed commit is already reported above; the empty id lets the test run on without
  // dereferencing an error.
  return id.ok() ? *id : "";
}

// The empty library hashes "{}".
TEST(LibraryDigest, EmptyLibrary) {
  EXPECT_EQ(library_digest(library::first_start_document(device)),
            "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
}

// The hashed text: keys in byte order, head ids ascending, conflicts with both heads.
TEST(LibraryDigest, HashesKeysAndHeads) {
  library::Data d = library::first_start_document(device);
  // Commit order differs from key order on purpose: "song:10" sorts before "song:9" because '1' is
  // below '9'.
  const auto song10 = commit(d, "song:10", json::Value{{"t", 1}}, {}, 1000);
  const auto song9 = commit(d, "song:9", json::Value{{"t", 2}}, {}, 1001);
  const auto preset = commit(d, "preset:a", json::Value{{"t", 3}}, {}, 1002);
  // A second head made against the same (empty) expectation by another store.
  library::Data other = library::first_start_document(device);
  const auto fork = commit(other, "song:9", json::Value{{"t", 4}}, {}, 1003);
  // This is a copy, so the store holds both heads only after set_item.
  auto revisions = d.store.revisions().at("song:9");
  revisions.insert(*other.store.revisions().at("song:9").begin());
  (void)d.store.set_item("song:9", revisions);

  // Either id may be the smaller, so the expected order is worked out here.
  const auto low = std::min(song9, fork), high = std::max(song9, fork);
  const std::string text = "{\"preset:a\":[\"" + preset + "\"],\"song:10\":[\"" + song10 + "\"],\"song:9\":[\"" + low +
                           "\",\"" + high + "\"]}";
  EXPECT_EQ(library_digest(d), crypto::sha256_hex(text));
}

// Device-local members and the scope store do not enter.
TEST(LibraryDigest, IgnoresDeviceLocalParts) {
  library::Data d = library::first_start_document(device);
  commit(d, "song:x", json::Value{{"t", 1}}, {}, 1000);
  const auto before = library_digest(d);
  d.current = "song-x";
  d.identity.name = "Toetsen";
  d.trigger_settings.wrap = true;
  (void)sync::commit_change(d.scopes.store, "scope_user:u", device, json::Value{{"t", 1}}, {}, 1000);
  EXPECT_EQ(library_digest(d), before);
}

}  // namespace
}  // namespace core::following
