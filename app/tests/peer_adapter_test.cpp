#include "app/services/peer_adapter.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "app/library/file_loader.hpp"
#include "core/json/reader.hpp"

namespace app {
namespace {

namespace fs = std::filesystem;

struct LiveFolder {
  std::string folder =
      ::testing::TempDir() + "peer-binding-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::shared_ptr<LibraryState> library;

  LiveFolder() {
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto live = file_library_loader(system_inputs())->load(folder);
    EXPECT_TRUE(live) << live.error().message;
    library = std::make_shared<LibraryState>(std::move(live).value());
  }
  [[nodiscard]] std::string library_file() const {
    std::ifstream in(folder + "/library.json");
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// The peer service's binding reads and replaces the library's band binding
// (saved in library.json), refusing what the library refuses.
TEST(PeerLibraryBinding, BandBindingGoesThroughTheLibrary) {
  LiveFolder live;
  auto binding = library_binding(live.library, system_inputs());
  EXPECT_FALSE(*binding->cue_binding());
  const auto facts = binding->library_facts();
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->id.size(), 36u);
  EXPECT_EQ(facts->digest.size(), 64u);

  const core::records::CueBinding band{std::string(32, 'a'), {facts->id, {}, false}};
  ASSERT_TRUE(binding->set_cue_binding(band));
  EXPECT_EQ(*binding->cue_binding(), band);
  EXPECT_NE(live.library_file().find(std::string(32, 'a')), std::string::npos);

  const core::records::CueBinding bad{"not a group", {facts->id, {}, false}};
  EXPECT_EQ(binding->set_cue_binding(bad).error().message, "MIDI-bandbinding ongeldig");
  EXPECT_EQ(*binding->cue_binding(), band);
}

// The network view is the library's view with the status inside, its
// digest the view's own.
TEST(PeerLibraryBinding, NetworkViewHoldsTheStatus) {
  LiveFolder live;
  auto binding = library_binding(live.library, system_inputs());
  auto view = binding->state_view_with(core::json::Value{{"configured", false}});
  ASSERT_TRUE(view) << view.error().message;
  const auto value = core::json::read(view->text(), 1 << 24);
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["network"]["configured"], false);
  EXPECT_EQ((*value)["network"]["digest"], (*value)["digest"]);
  EXPECT_TRUE((*value)["network"]["position"].contains("current"));
}

// A poisoned library lock answers the band's restart message.
TEST(PeerLibraryBinding, PoisonedLibrary) {
  LiveFolder live;
  std::thread([&] {
    try {
      auto held = live.library->lock();
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  }).join();
  auto binding = library_binding(live.library, system_inputs());
  EXPECT_EQ(binding->cue_binding().error().message, "Herstart de bandapp");
  EXPECT_EQ(binding->library_facts().error().message, "Herstart de bandapp");
}

}  // namespace
}  // namespace app
