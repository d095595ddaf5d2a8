#include "core/actions/sync_actions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/sync/package.hpp"
#include "core/library/package_actions.hpp"
#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using testing::LiveFixture;
using testing::LibraryFixture;
using testing::message_of;
using testing::song;
using testing::song_id;

// Another device of the same library with two songs.
std::string source_text() {
  LibraryFixture source;
  source.document.actor = "tab-1";
  source.put(song(1, "Een"));
  source.put(song(2, "Twee"));
  return sync::export_text(source.document.store);
}

json::Value text_body(std::string text) { return json::Value{{"text", std::move(text)}}; }

// The text form is read up to exactly 6,291,456 bytes and refused one byte
// past it; a leading byte-order mark is skipped, so the same package with
// one answers alike.
TEST(SyncImportText, SizeLimitAndByteOrderMark) {
  const std::string text = source_text();
  const std::string padded = text + std::string(sync::max_package_text_bytes - text.size(), '\n');
  ASSERT_EQ(padded.size(), 6'291'456u);

  LiveFixture too_big;
  const std::string before = too_big.document_text();
  EXPECT_EQ(message_of(too_big.run("sync/import_text", text_body(padded + "\n"))), "Synchronisatiepakket is te groot");
  EXPECT_EQ(too_big.document_text(), before);

  LiveFixture at_limit;
  const auto read = at_limit.run("sync/import_text", text_body(padded));
  ASSERT_TRUE(read.ok()) << message_of(read);
  EXPECT_EQ((*read)["added"], 2);
  EXPECT_EQ((*read)["latest_joined"], 0);
  EXPECT_TRUE((*read)["state"].is_object());

  LiveFixture marked;
  const std::string bom = "\xEF\xBB\xBF";
  const auto with_mark = marked.run("sync/import_text", text_body(bom + padded.substr(0, padded.size() - bom.size())));
  ASSERT_TRUE(with_mark.ok()) << message_of(with_mark);
  EXPECT_EQ(with_mark->dump(), read->dump());
  EXPECT_EQ(sync::export_text(marked.document.store), sync::export_text(at_limit.document.store));
}

// Importing the library's own export, in either form, adds nothing; the
// export text is a JSON string of the package.
TEST(SyncImport, OwnExportAddsNothing) {
  LiveFixture h;
  h.put(song(1, "Een"));
  const auto value = h.run("sync/export", json::Value());
  const auto text = h.run("sync/export_text", json::Value());
  ASSERT_TRUE(value.ok() && text.ok());
  ASSERT_TRUE(text->is_string());
  EXPECT_EQ(text->get_ref<const std::string&>(), sync::export_text(h.document.store));
  const std::string before = sync::export_text(h.document.store);
  for (auto [path, body] : {std::pair{"sync/import", json::Value{{"store", *value}}},
                            std::pair{"sync/import_text", text_body(text->get_ref<const std::string&>())}}) {
    const auto result = h.run(path, body);
    ASSERT_TRUE(result.ok()) << path << ": " << message_of(result);
    EXPECT_EQ((*result)["added"], 0) << path;
    EXPECT_EQ((*result)["latest_joined"], 0) << path;
    EXPECT_EQ(sync::export_text(h.document.store), before) << path;
  }
}

// A package of another library, an unreadable one and a failed save are
// refused with their message, and the library stays as it was.
TEST(SyncImport, RefusalsChangeNothing) {
  LiveFixture h;
  h.put(song(1, "Een"));
  sync::Store other(std::string(sync::store_format), "andere-band");
  ASSERT_TRUE(
      sync::commit_change(other, "song:" + song_id(2), "tab-1", records::song_to_value(song(2, "Twee")), {}, 5).ok());
  const std::string other_text = sync::export_text(other);
  const std::string before = h.document_text();
  const testing::RefusedAction cases[] = {
      {"sync/import", json::Value{{"store", sync::export_package(other)}}, "Bibliotheken horen niet bij elkaar"},
      {"sync/import_text", text_body(other_text), "Bibliotheken horen niet bij elkaar"},
      {"sync/import", json::Value{{"store", "x"}}, "Synchronisatiepakket ongeldig"},
      {"sync/import_text", text_body("{"), "Synchronisatiepakket ongeldig"},
      {"sync/import_text", json::Value{{"store", other_text}}, "Synchronisatietekst ontbreekt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(h.run(c.path, c.body)), c.message) << c.path;
    EXPECT_EQ(h.document_text(), before);
  }
  h.break_saves();
  EXPECT_EQ(message_of(h.run("sync/import_text", text_body(source_text()))), "Opslagmap ontbreekt");
  EXPECT_EQ(h.document_text(), before);
}

// The conflict actions reach the conflict module: the versions of a forked
// item are listed, and resolving one leaves a single head.
TEST(SyncConflicts, VersionsAndResolve) {
  LiveFixture h;
  h.put(song(1, "Een"));
  const std::string key = "song:" + song_id(1);
  h.fork(key, records::song_to_value(song(1, "Links")), records::song_to_value(song(1, "Rechts")));
  const auto versions = h.run("sync/versions", json::Value{{"id", key}});
  ASSERT_TRUE(versions.ok()) << message_of(versions);
  const auto heads = sync::item_heads(h.document.store.revisions(), key);
  EXPECT_EQ((*versions)["heads"], json::Value(heads));
  const auto resolved = h.run("sync/resolve", json::Value{{"id", key}, {"revision", *heads.begin()}, {"heads", heads}});
  ASSERT_TRUE(resolved.ok()) << message_of(resolved);
  EXPECT_EQ(sync::item_heads(h.document.store.revisions(), key).size(), 1u);
}

}  // namespace
}  // namespace core
