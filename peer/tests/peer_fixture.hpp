#pragma once
// A peer service's shared record over a temporary data folder, with a
// library binding held in memory and fixed random bytes.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/view/library_access.hpp"
#include "peer/band_state.hpp"

namespace peer::test {

// The library seam held in memory: the band binding, the facts and how
// often the binding was set, which a test reads and sets directly.
class MemoryBinding : public core::view::SharedLibrary, public core::view::LibraryAccess {
 public:
  std::optional<core::records::CueBinding> binding;
  int sets = 0;
  core::view::LibraryFacts facts{"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", "", "d1g3st", {}};
  // The digest the library has moved on to when its view is built.
  std::string view_digest = "view-digest";
  bool poisoned = false;

  core::Result<core::json::Value> with_lock(const Work& work) override {
    if (poisoned) return core::fail("Herstart de app");
    return work(*this);
  }
  core::Result<core::json::Value> run_action(std::string_view, core::json::Value) override {
    return core::fail("Onbekende actie");
  }
  std::string library_digest() const override { return facts.digest; }
  // A view of one member.
  core::Result<core::json::ObjectPieces> status_view() override {
    facts.digest = view_digest;
    core::json::ObjectPieces view;
    view.set("songs", core::json::Value::array());
    return view;
  }
  std::optional<core::records::CueBinding> cue_binding() override { return binding; }
  core::Result<void> set_cue_binding(std::optional<core::records::CueBinding> next) override {
    ++sets;
    binding = std::move(next);
    return core::ok();
  }
  core::view::LibraryFacts library_facts(std::uint64_t) override { return facts; }
};

class FixedInputs : public core::text::PlatformInputs {
 public:
  core::text::Uuid random_bytes() override { return {0x12, 0x34, 0x56, 0x78, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, ++n_}; }
  std::uint64_t wall_clock_ms() override { return 1'700'000'000'000; }

 private:
  std::uint8_t n_ = 0;
};

inline const std::string key_text = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
inline const std::string device = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
inline const std::string other_device = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The permission bits of a file; 0 when it is not there.
inline unsigned mode_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 0777;
}

struct PeerFixture {
  std::filesystem::path folder;
  std::shared_ptr<MemoryBinding> library = std::make_shared<MemoryBinding>();
  FixedInputs inputs;
  std::unique_ptr<PeerShared> shared;

  explicit PeerFixture(BandState state = {}) {
    // Suites of several files share this fixture and some of their test
    // names, and CTest runs them side by side.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::path(::testing::TempDir()) /
             ("peer-" + std::string(test->test_suite_name()) + "-" + test->name());
    std::filesystem::remove_all(folder);
    shared = std::make_unique<PeerShared>((folder / "data" / "peer.json").string(), library, inputs, std::move(state));
  }
  [[nodiscard]] std::string path() const { return shared->settings_path; }
};

}  // namespace peer::test
