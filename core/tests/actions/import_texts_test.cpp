// The BandHelper import commits each item as the text written from its
// record and answers a view that takes those records as they are: its
// library file and its answer are byte for byte those of an import that
// builds every value, over the band-scale sample, a library that already
// held the items and an import refused half-way, and later actions on an
// imported song read the value its record has.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/bundle_import.hpp"
#include "core/actions/run_action.hpp"
#include "core/bandhelper/import_export.hpp"
#include "core/browser/view_texts.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/library/library_lists.hpp"
#include "core/library/save.hpp"
#include "core/records/song.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/file_text.hpp"
#include "core/tests/import_samples.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/library/step_runners.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/view/kept_texts.hpp"
#include "core/view/library_view.hpp"

namespace core {
namespace {

using json::Value;
using testing::message_of;
using testing::TemporaryFolder;

constexpr const char* import_path = "library/import_bandhelper";
constexpr const char* stale = "Dit item is gewijzigd. Lees de versies opnieuw.";

Value song_row(int i, const char* presets) {
  return {{"id", testing::song_id(i)},
          {"title", "Nummer " + std::to_string(i)},
          {"source_id", "s" + std::to_string(i)},
          {"source_fields", {{"midi_presets", presets}}}};
}

// Songs with presets, a fixed and a smart set list, a device and a layout.
Value small_request(Value heads = Value::object()) {
  Value exported{{"midi_device", {{"D1", {{"name", "Synth"}, {"channel", "2"}}}}},
                 {"midi_preset", {{"P1", {{"name", "Intro"}, {"midiPrograms", "D1|0|1|5"}}}, {"P2", {{"name", "Kaal"}}}}},
                 {"set_list_set_name", {{"1", {{"name", "Tweede set"}, {"breakDuration", "900"}}}}},
                 {"set_list_pause_name", Value::object()},
                 {"set_list", {{"L1", {{"name", "Zaterdag"}, {"songs", "s1,/,s2,s3"}, {"songDuration", "240"}}}}},
                 {"smart_list", {{"S1", {{"name", "Alles"}, {"sortField", "2"}}}}},
                 {"layout", {{"Y", {{"name", "Tekst"}}}}}};
  return {{"export", std::move(exported)},
          {"songs", {song_row(1, "P1,P2"), song_row(2, ""), song_row(3, "P2")}},
          {"context", {{"project", "Band"}, {"user", "Bas"}}},
          {"heads", std::move(heads)}};
}

// The heads of every item `document` holds, as a request names them.
Value all_heads(const library::Data& document) {
  Value heads = Value::object();
  for (const auto& [key, item] : document.store.revisions())
    heads[key] = Value(sync::item_heads(document.store.revisions(), key));
  return heads;
}

// A library at `file` with the view cache kept beside it, as the program
// holds one.
struct Held {
  Held(const library::Data& document, const std::string& file) {
    live.library = library::LibraryState{library::clone_library_document(document), file, false};
  }
  live::LiveLibrary live;
  view::ViewCache cache;
  testing::FakeInputs platform{1'714'000'000'000};
};

// What an import left: its answer as the caller writes it (the message when
// refused), and the library file.
struct Left {
  std::string answer;
  std::string file;
};

std::string file_of(const Held& held) { return testing::file_text(held.live.library.path); }

// `path` on `held` as the program runs it: views from the kept cache,
// answers written as text.
Left run_kept(Held& held, const char* path, Value body, const json::Annotations* notes = nullptr,
              library::SaveRunner* beside = nullptr) {
  browser::ViewTexts views(held.cache);
  live::Done done;
  live::ActionInputs inputs{held.platform, nullptr};
  inputs.beside = beside;
  inputs.state_views = &views;
  inputs.written_answers = true;
  inputs.done = &done;
  const auto reply = actions::run_action(held.live, path, std::move(body), inputs, notes);
  if (!reply.ok()) return {reply.error().message, file_of(held)};
  std::string answer;
  views.append_text_of(answer, *reply);
  return {std::move(answer), file_of(held)};
}

// The import as it was made before it committed texts: every item's value
// built and committed, and the view built in full from those values.
Left run_values(Held& held, Value body, const json::Annotations* notes = nullptr) {
  const auto refused = [&](const Failure& failure) { return Left{failure.message, file_of(held)}; };
  auto outcome = bandhelper::import_request(std::move(body), notes, live::unix_time_now(held.platform));
  if (!outcome.ok()) return refused(outcome.error());
  auto bundle = actions::check_bundle(outcome->bundle, actions::ItemForm::values);
  if (!bundle.ok()) return refused(bundle.error());
  const std::uint64_t now = held.platform.wall_clock_ms();
  const auto applied = library::update_library(held.live.library, [&](library::Data& working) {
    return actions::apply_bundle(working, std::move(*bundle), now);
  });
  if (!applied.ok()) return refused(applied.error());
  return {json::canonical_text(view::library_view(held.live, live::unix_time_now(held.platform))), file_of(held)};
}

struct Case {
  const char* name;
  library::Data before;  // the library imported into
  Value body;
  bool accepted;
};

std::vector<Case> cases() {
  library::Data first = library::first_start_document("pc-1");
  // The small import, done once, for the imports over items already held.
  const TemporaryFolder folder("import-texts-held");
  Held held(first, (folder.path() / "library.json").string());
  live::ActionInputs inputs{held.platform, nullptr};
  EXPECT_TRUE(actions::run_action(held.live, import_path, small_request(), inputs).ok());
  const library::Data& imported = held.live.document();
  Value half_way = small_request();
  // Refused at the last song, after the presets and set lists went in.
  half_way["heads"] = {{"song:" + testing::song_id(3), {std::string(64, '0')}}};
  std::vector<Case> out;
  out.push_back({"small import into a first start", library::clone_library_document(first), small_request(), true});
  out.push_back({"into the fixture library", testing::LibraryFixture{}.document, small_request(), true});
  out.push_back({"over the items it already holds", library::clone_library_document(imported),
                 small_request(all_heads(imported)), true});
  out.push_back({"without the heads of what it holds", library::clone_library_document(imported), small_request(),
                 false});
  out.push_back({"refused half-way", library::clone_library_document(first), half_way, false});
  return out;
}

// Both ways leave the same bytes: the file, and the answer (or message).
void expect_same_as_values(const char* name, const library::Data& before, const Value& body, bool accepted,
                           const json::Annotations* notes = nullptr) {
  const TemporaryFolder texts_folder("import-texts-texts");
  const TemporaryFolder values_folder("import-texts-values");
  Held texts(before, (texts_folder.path() / "library.json").string());
  Held values(before, (values_folder.path() / "library.json").string());
  ASSERT_TRUE(library::save_library(texts.live.library).ok()) << name;
  ASSERT_TRUE(library::save_library(values.live.library).ok()) << name;
  const std::string file_before = file_of(texts);
  const Left by_values = run_values(values, body, notes);
  const Left by_texts = run_kept(texts, import_path, body, notes);
  EXPECT_EQ(by_texts.answer, by_values.answer) << name;
  EXPECT_EQ(by_texts.file, by_values.file) << name;
  EXPECT_EQ(by_texts.file != file_before, accepted) << name << ": " << by_texts.answer.substr(0, 80);
  if (accepted) return;
  // Nothing of a refused import is kept for later views either.
  const view::ViewCache::Kept& kept = texts.cache.kept();
  EXPECT_TRUE(kept.songs.empty()) << name;
  EXPECT_TRUE(kept.setlists.empty()) << name;
  EXPECT_TRUE(kept.own_preset_texts.empty()) << name;
}

TEST(ImportTexts, LeavesTheBytesOfTheValuesImport) {
  for (const Case& c : cases()) expect_same_as_values(c.name, c.before, c.body, c.accepted);
}

TEST(ImportTexts, BandScaleSampleLeavesTheBytesOfTheValuesImport) {
  auto read = json::read_document(testing::bandhelper_sample_request(), testing::fixture_json_bytes);
  ASSERT_TRUE(read.ok());
  expect_same_as_values("band-scale sample", library::first_start_document("pc-1"), read->value, true, &read->notes);
}

// With a runner beside the import, on a thread of its own as the program
// has one, the songs are read there while the export converts: the answer
// (or message) and the file are those of an import without one.
TEST(ImportTexts, SongsReadBesideLeaveTheSameBytes) {
  auto read = json::read_document(testing::bandhelper_sample_request(), testing::fixture_json_bytes);
  ASSERT_TRUE(read.ok());
  std::vector<Case> all = cases();
  all.push_back({"band-scale sample", library::first_start_document("pc-1"), read->value, true});
  testing::OwnThread beside;
  for (const Case& c : all) {
    const TemporaryFolder alone_folder("import-texts-alone");
    const TemporaryFolder beside_folder("import-texts-beside");
    Held alone(c.before, (alone_folder.path() / "library.json").string());
    Held with(c.before, (beside_folder.path() / "library.json").string());
    ASSERT_TRUE(library::save_library(alone.live.library).ok()) << c.name;
    ASSERT_TRUE(library::save_library(with.live.library).ok()) << c.name;
    const json::Annotations* notes = &c == &all.back() ? &read->notes : nullptr;
    const Left by_alone = run_kept(alone, import_path, c.body, notes);
    const Left by_beside = run_kept(with, import_path, c.body, notes, &beside);
    EXPECT_EQ(by_beside.answer, by_alone.answer) << c.name;
    EXPECT_EQ(by_beside.file, by_alone.file) << c.name;
  }
}

// An import whose save fails answers the save's message, keeps the live
// library as it was and hands the view nothing of what it committed.
TEST(ImportTexts, AFailedSaveKeepsNothing) {
  // A file named without its folder cannot be saved.
  Held held(library::first_start_document("pc-1"), "library.json");
  const std::string before = library::library_document_to_text(held.live.document());
  EXPECT_EQ(run_kept(held, import_path, small_request()).answer, "Opslagmap ontbreekt");
  EXPECT_EQ(library::library_document_to_text(held.live.document()), before);
  const view::ViewCache::Kept& kept = held.cache.kept();
  EXPECT_TRUE(kept.songs.empty());
  EXPECT_TRUE(kept.setlists.empty());
  EXPECT_TRUE(kept.own_preset_texts.empty());
}

// Holds the save's step until it is waited for, and notes the library file
// as it was then.
class FileAtWait final : public library::SaveRunner {
 public:
  explicit FileAtWait(std::string file) : file_(std::move(file)) {}
  void start(std::function<Result<void>()> step) override { step_ = std::move(step); }
  Result<void> wait() override {
    seen.push_back(testing::file_text(file_));
    return std::exchange(step_, nullptr)();
  }
  std::vector<std::string> seen;

 private:
  std::string file_;
  std::function<Result<void>()> step_;
};

// With a runner, as the program has one, the import writes its file there
// while it builds the view, and answers only once the write is over: its
// answer and file are those of an import without one. A refused body starts
// nothing there; a write that fails answers the system's text and keeps the
// live library and the file as they were.
TEST(ImportTexts, WithARunnerTheFileIsWrittenBesideTheView) {
  const TemporaryFolder beside_folder("import-texts-beside");
  const TemporaryFolder plain_folder("import-texts-plain");
  const library::Data first = library::first_start_document("pc-1");
  Held beside(first, (beside_folder.path() / "library.json").string());
  Held plain(first, (plain_folder.path() / "library.json").string());
  ASSERT_TRUE(library::save_library(beside.live.library).ok());
  ASSERT_TRUE(library::save_library(plain.live.library).ok());
  const std::string before = file_of(beside);
  FileAtWait runner(beside.live.library.path);
  beside.live.library.runner = &runner;

  const Left with_runner = run_kept(beside, import_path, small_request());
  const Left without = run_kept(plain, import_path, small_request());
  EXPECT_EQ(runner.seen, std::vector<std::string>{before});
  EXPECT_EQ(with_runner.answer, without.answer);
  EXPECT_EQ(with_runner.file, without.file);

  // Refused bodies (empty, a title that is not UTF-8) answer as without a
  // runner and start nothing on it.
  Value not_utf8 = small_request(all_heads(beside.live.document()));
  not_utf8["songs"][0]["title"] = std::string("Caf\xe9");
  for (const Value& body : {Value::object(), not_utf8}) {
    const Left refused = run_kept(beside, import_path, body);
    EXPECT_EQ(refused.answer, run_kept(plain, import_path, body).answer);
    EXPECT_EQ(refused.file, with_runner.file);
    EXPECT_EQ(runner.seen.size(), 1u);
  }

  const std::string live_before = library::library_document_to_text(beside.live.document());
  std::filesystem::create_directory(beside_folder.path() / "library.tmp");
  const Left failed = run_kept(beside, import_path, small_request(all_heads(beside.live.document())));
  EXPECT_NE(failed.answer.find("os error"), std::string::npos) << failed.answer.substr(0, 80);
  EXPECT_EQ(runner.seen.size(), 2u);
  EXPECT_EQ(failed.file, with_runner.file);
  EXPECT_EQ(library::library_document_to_text(beside.live.document()), live_before);
}

// After the import, the songs read from their revisions are the records
// the values import leaves, and a choice and an edit of an imported song,
// answered from the cache the import filled, show the right song.
TEST(ImportTexts, LaterActionsReadTheImportedValues) {
  const TemporaryFolder texts_folder("import-texts-later");
  const TemporaryFolder values_folder("import-texts-later-values");
  const library::Data first = library::first_start_document("pc-1");
  Held texts(first, (texts_folder.path() / "library.json").string());
  Held values(first, (values_folder.path() / "library.json").string());
  (void)run_values(values, small_request());
  ASSERT_NE(run_kept(texts, import_path, small_request()).file, "");
  const auto songs = library::all_songs(texts.live.document());
  ASSERT_EQ(songs.size(), 3u);
  EXPECT_EQ(songs, library::all_songs(values.live.document()));
  EXPECT_EQ(library::all_setlists(texts.live.document()), library::all_setlists(values.live.document()));

  const std::string& id = songs[1].id;
  const Left chosen = run_kept(texts, "song/select", Value{{"id", id}});
  EXPECT_EQ(texts.live.document().current, id);
  const auto chosen_state = json::read(chosen.answer, chosen.answer.size());
  ASSERT_TRUE(chosen_state.ok());
  EXPECT_EQ(json::canonical_text((*chosen_state)["state"]),
            json::canonical_text(view::library_view(texts.live, live::unix_time_now(texts.platform))));

  records::Song renamed = songs[1];
  renamed.title = "Hernoemd";
  const std::string key = records::song_item_key(renamed);
  const Value edit{{"song", records::song_to_value(renamed)},
                   {"heads", Value(sync::item_heads(texts.live.document().store.revisions(), key))}};
  const Left edited = run_kept(texts, "song/edit", edit);
  EXPECT_NE(edited.answer.find("Hernoemd"), std::string::npos) << edited.answer.substr(0, 80);
  EXPECT_EQ(edited.answer, json::canonical_text(view::library_view(texts.live, live::unix_time_now(texts.platform))));
  const auto after = library::all_songs(texts.live.document());
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[1], renamed);
  EXPECT_EQ(after[0], songs[0]);
}

}  // namespace
}  // namespace core
