#pragma once
// What the fuzz targets share: the input as text, marks in it replaced, a
// property check that crashes (so that either engine reports it with the
// input), the round trip of a record that read, and a small band library to
// run actions on.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/actions/run_action.hpp"
#include "core/json/reader.hpp"
#include "core/library/document.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "fuzz/band_bundle.hpp"

namespace fuzz {

[[nodiscard]] inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property does not hold: %s\n", property);
  std::abort();
}

// `text` with every `mark` in it replaced by `by`: the targets' seeds name
// what only the harness knows (a session's nonce, a certificate) this way.
[[nodiscard]] inline std::string replaced(std::string text, std::string_view mark, std::string_view by) {
  for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

namespace detail {

// A writer's text: a plain string, or a result that may refuse.
inline std::optional<std::string> written_text(std::string text) { return text; }
template <class R>
std::optional<std::string> written_text(R result) {
  if (!result) return std::nullopt;
  return std::string(std::move(*result));
}

}  // namespace detail

// `record` has read; what `write` makes of it must read back by `read` (a
// text to something that tests true and holds the record) and be written
// again to the same text. A record the writer refuses is skipped. Gives the
// record read back, for the targets that compare it as well.
template <class Record, class Read, class Write>
auto round_trip(const Record& record, Read read, Write write) {
  using Back = std::decay_t<decltype(*read(std::string_view()))>;
  const auto written = detail::written_text(write(record));
  if (!written) return std::optional<Back>();
  auto again = read(std::string_view(*written));
  require(static_cast<bool>(again), "the written text reads");
  const auto rewritten = detail::written_text(write(*again));
  require(rewritten && *rewritten == *written, "the text read back is written again alike");
  return std::optional<Back>(std::move(*again));
}

// A reader of a JSON record, `read(value, notes)`, as a reader of its text.
template <class Read>
auto text_reader(Read read) {
  return [read](std::string_view text) {
    using Record = std::decay_t<decltype(*read(std::declval<const core::json::Value&>(), nullptr))>;
    std::optional<Record> out;
    if (const auto document = core::json::read_document(text, text.size()))
      if (auto record = read(document->value, &document->notes)) out = std::move(*record);
    return out;
  };
}

// A writer into a string, `write(out, record)`, as one that gives the text.
template <class Write>
auto text_writer(Write write) {
  return [write](const auto& record) {
    std::string out;
    write(out, record);
    return out;
  };
}

// A live library without a file that holds the band bundle: songs, a set
// list, presets, a device and a source layout.
class BandLibrary {
 public:
  BandLibrary() {
    live.library = core::library::LibraryState{
        core::library::first_start_document("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff"), "", true};
    const auto bundle = core::json::read(band_bundle, band_bundle.size());
    require(bundle.ok(), "the band bundle reads");
    const auto imported = run("library/import_bundle", *bundle);
    if (!imported) std::fprintf(stderr, "band bundle: %s\n", imported.error().message.c_str());
    require(imported.ok(), "the band bundle imports");
  }
  // A copy draws its own random bytes from where the original stood.
  BandLibrary(const BandLibrary& other) : live(other.live), platform(other.platform) {}
  BandLibrary& operator=(const BandLibrary&) = delete;

  core::live::ActionResult run(std::string_view path, core::json::Value body,
                               const core::json::Annotations* notes = nullptr) {
    return core::run_action(live, path, std::move(body), actions, notes);
  }

  core::live::LiveLibrary live;
  // Random bytes and a clock that are the same in every run, so that a
  // found input replays.
  core::testing::FakeInputs platform{1'714'000'000'000};
  core::live::ActionInputs actions{platform};
};

}  // namespace fuzz
