#pragma once
// What the fuzz targets share: the input as text, a property check that
// crashes (so that either engine reports it with the input), and a small
// band library to run actions on.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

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

// A live library without a file that holds the band bundle: songs, a set
// list, presets, a device and a source layout.
class BandLibrary {
 public:
  BandLibrary() {
    live.library = core::library::LibraryState{core::library::first_start_document("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff"), "", true};
    const auto bundle = core::json::read(band_bundle, band_bundle.size());
    require(bundle.ok(), "the band bundle reads");
    const auto imported = run("library/import_bundle", *bundle);
    if (!imported) std::fprintf(stderr, "band bundle: %s\n", imported.error().message.c_str());
    require(imported.ok(), "the band bundle imports");
  }
  // A copy draws its own random bytes from where the original stood.
  BandLibrary(const BandLibrary& other) : live(other.live), platform(other.platform) {}
  BandLibrary& operator=(const BandLibrary&) = delete;

  core::live::ActionResult run(std::string_view path, core::json::Value body, const core::json::Annotations* notes = nullptr) {
    return core::run_action(live, path, std::move(body), actions, notes);
  }

  core::live::LiveLibrary live;
  // Random bytes and a clock that are the same in every run, so that a
  // found input replays.
  core::testing::FakeInputs platform{1'714'000'000'000};
  core::live::ActionInputs actions{platform};
};

}  // namespace fuzz
