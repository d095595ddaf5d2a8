#pragma once
// The live library of core's tests. The document is built with the library
// fixture's commits and handed to the live library only for the length of
// each action (or each `with_live` call, for the functions that take the
// live library itself), so `document` always shows the state after the last
// one and tests change and inspect it between actions. Saves only check the size
// unless a test gives a path.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/actions/run_action.hpp"
#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/live/live_library.hpp"
#include "core/live/title_sender.hpp"
#include "core/records/setlist.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/read_text.hpp"

namespace core::testing {

inline std::string set_id(int i) {
  const std::string digits = std::to_string(i);
  return "5e7a11c0-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

inline records::Setlist setlist(std::string id, std::vector<std::string> songs, records::SourceFields fields = {}) {
  records::Setlist s;
  s.id = std::move(id);
  s.name = "Set";
  s.songs = std::move(songs);
  s.source_fields = std::move(fields);
  return s;
}

// The set-timing songs, ids 1 to 5: A 180 s, B 200 s, C without a duration,
// D 240 s, E 100 s.
inline std::vector<records::Song> timed_songs() {
  const std::optional<std::uint16_t> durations[] = {180, 200, std::nullopt, 240, 100};
  std::vector<records::Song> all;
  for (int i = 0; i < 5; ++i) {
    records::Song s = song(i + 1, std::string(1, static_cast<char>('A' + i)));
    s.duration_seconds = durations[i];
    all.push_back(std::move(s));
  }
  return all;
}

// One row of a table of refused actions.
struct RefusedAction {
  const char* path;
  json::Value body;
  const char* message;
};

// Keeps every datagram; answers `failure` as its warning.
class RecordingSender : public live::TitleSender {
 public:
  std::optional<std::string> send(std::string_view datagram) override {
    sent.emplace_back(datagram);
    return failure;
  }
  std::vector<std::string> sent;
  std::optional<std::string> failure;
};

// A folder of its own below the system's temporary folder, removed again.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string_view name)
      : path_(std::filesystem::temp_directory_path() /
              ("divadi-" + std::string(name) + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The `warning` of a `{state, warning}` reply; the text "no warning member"
// when the reply lacks that form.
inline json::Value warning_of(const json::Value& reply) {
  const json::Value* warning = live::body_member(reply, "warning");
  if (warning == nullptr || live::body_member(reply, "state") == nullptr || reply.size() != 2)
    return "no warning member";
  return *warning;
}

// A live library over a fixture's document, for the show-time functions
// that take one directly.
inline live::LiveLibrary live_of(const LibraryFixture& fixture) {
  live::LiveLibrary live;
  live.library = {library::clone_library_document(fixture.document), "", true};
  live.session = "session-1";
  return live;
}

class LiveFixture : public LibraryFixture {
 public:
  explicit LiveFixture(std::uint64_t now_ms = 1'714'000'000'000) : platform(now_ms) { live.library.no_file = true; }
  // Over a document built elsewhere.
  explicit LiveFixture(const library::Data& from) : LiveFixture() { document = library::clone_library_document(from); }
  LiveFixture(const LiveFixture&) = delete;
  LiveFixture& operator=(const LiveFixture&) = delete;
  ~LiveFixture() {
    if (!blocker_.empty()) std::filesystem::remove(blocker_);
  }

  // Runs `work` on the live library with the document lent to it, as an
  // action runs, and gives back what `work` gives.
  template <class Work>
  decltype(auto) with_live(Work&& work) {
    const Lending lent(*this);
    return std::forward<Work>(work)(live);
  }

  live::ActionResult run(std::string_view path, json::Value body, const json::Annotations* notes = nullptr) {
    return with_live(
        [&](live::LiveLibrary& l) { return actions::run_action(l, path, std::move(body), inputs, notes); });
  }

  // The same for a request body given as JSON text.
  live::ActionResult run_text(std::string_view path, std::string_view text) {
    auto read = json::read_document(text, fixture_json_bytes);
    EXPECT_TRUE(read.ok()) << text;
    return run(path, std::move(read->value), &read->notes);
  }

  // The action's message, or the empty text when it succeeded.
  std::string message(std::string_view path, json::Value body) {
    const auto result = run(path, std::move(body));
    return result.ok() ? std::string() : result.error().message;
  }

  // The item's current heads as a request sends them.
  [[nodiscard]] json::Value heads(const std::string& key) const {
    return json::Value(sync::item_heads(document.store.revisions(), key));
  }

  // The item's value when it has one current version that holds one.
  [[nodiscard]] const json::Value* current(std::string_view key) const {
    const auto item = document.store.revisions().find(std::string(key));
    if (item == document.store.revisions().end()) return nullptr;
    const auto heads = sync::item_heads(document.store.revisions(), std::string(key));
    if (heads.size() != 1) return nullptr;
    return item->second.find(*heads.begin())->second.value();
  }

  // How many revisions the item has.
  [[nodiscard]] std::size_t revisions(const std::string& key) const {
    const auto it = document.store.revisions().find(key);
    return it == document.store.revisions().end() ? 0 : it->second.size();
  }

  [[nodiscard]] std::optional<records::Setlist> stored_setlist(std::string_view id) const {
    const json::Value* value = current(std::string(records::setlist_key_prefix) + std::string(id));
    if (value == nullptr) return std::nullopt;
    auto read = records::setlist_from_value(*value);
    return read ? std::optional<records::Setlist>(std::move(read).value()) : std::nullopt;
  }

  [[nodiscard]] std::string document_text() const { return library::library_document_to_text(document); }

  // Every later save goes to `path`.
  void save_to(const std::filesystem::path& path) {
    live.library.no_file = false;
    live.library.path = path.string();
  }

  // Every later save fails with "Opslagmap ontbreekt".
  void break_saves() { save_to("library.json"); }

  // Every later save fails where the folder cannot be made: the library
  // file would lie below a plain file.
  void break_saving() {
    blocker_ = std::filesystem::temp_directory_path() / ("divadi-blocker-" + std::to_string(::getpid()));
    std::ofstream(blocker_) << "x";
    save_to(blocker_ / "library.json");
  }

  live::LiveLibrary live;
  FakeInputs platform;
  RecordingSender sender;
  live::ActionInputs inputs{platform, &sender};

 private:
  // Holds the document in the live library for its own lifetime.
  class Lending {
   public:
    explicit Lending(LiveFixture& fixture) : fixture_(fixture) {
      fixture_.live.library.document = std::move(fixture_.document);
    }
    Lending(const Lending&) = delete;
    Lending& operator=(const Lending&) = delete;
    ~Lending() { fixture_.document = std::move(fixture_.live.library.document); }

   private:
    LiveFixture& fixture_;
  };

  std::filesystem::path blocker_;
};

}  // namespace core::testing
