#pragma once
// A live library for the show-time action tests: songs and set lists
// committed the way a device commits them, then handed to a live library
// that saves nowhere unless a test gives it a folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/actions/run_action.hpp"
#include "core/live/title_sender.hpp"
#include "core/records/setlist.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::testing {

inline std::string set_id(int i) {
  const std::string digits = std::to_string(i);
  return "5e7a11c0-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

inline records::Setlist setlist(std::string id, std::vector<std::string> songs) {
  records::Setlist s;
  s.id = std::move(id);
  s.name = "Set";
  s.songs = std::move(songs);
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

class ShowLibrary {
 public:
  LibraryFixture library;
  live::LiveLibrary live;
  FakeInputs platform;
  RecordingSender sender;
  live::ActionInputs inputs{platform, &sender};

  void put(const records::Song& s) { library.put(s); }
  void put(const records::Setlist& s) {
    library.put(std::string(records::setlist_key_prefix) + s.id, records::setlist_to_value(s));
  }

  // Hands the committed library to the live library; saves only check sizes.
  void open() { live.library = library::LibraryState{library::clone_library_document(library.document), "", true}; }
  // The same, saving to `path`.
  void open_at(const std::filesystem::path& path) {
    live.library = library::LibraryState{library::clone_library_document(library.document), path.string(), false};
  }

  library::Data& document() { return live.document(); }

  live::ActionResult run(std::string_view path, json::Value body) {
    return actions::run_action(live, path, std::move(body), inputs);
  }
};

}  // namespace core::testing
