#include "app/library/library_state.hpp"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "app/library/file_loader.hpp"
#include "app/library/loader.hpp"
#include "core/json/reader.hpp"
#include "peer/library_calls.hpp"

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

// The peer service reads and replaces the library's band binding (saved in
// library.json) through the library seam, refusing what the library
// refuses.
TEST(PeerLibraryBinding, BandBindingGoesThroughTheLibrary) {
  LiveFolder live;
  auto& library = *live.library;
  EXPECT_FALSE(*peer::cue_binding(library));
  const auto facts = peer::library_facts(library, system_inputs());
  ASSERT_TRUE(facts);
  EXPECT_EQ(facts->id.size(), 36u);
  EXPECT_EQ(facts->digest.size(), 64u);

  const core::records::CueBinding band{std::string(32, 'a'), {facts->id, {}, false}};
  ASSERT_TRUE(peer::set_cue_binding(library, band));
  EXPECT_EQ(*peer::cue_binding(library), band);
  EXPECT_NE(live.library_file().find(std::string(32, 'a')), std::string::npos);

  const core::records::CueBinding bad{"not a group", {facts->id, {}, false}};
  EXPECT_EQ(peer::set_cue_binding(library, bad).error().message, "MIDI-bandbinding ongeldig");
  EXPECT_EQ(*peer::cue_binding(library), band);
}

// The network view is the library's view with the status inside, its
// digest the view's own.
TEST(PeerLibraryBinding, NetworkViewHoldsTheStatus) {
  LiveFolder live;
  auto view = peer::state_view_with(*live.library, system_inputs(), core::json::Value{{"configured", false}});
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
  EXPECT_EQ(peer::cue_binding(*live.library).error().message, "Herstart de bandapp");
  EXPECT_EQ(peer::library_facts(*live.library, system_inputs()).error().message, "Herstart de bandapp");
}

// Without a library the peer service still answers: no binding, the
// stand-in's digest, and a binding cannot be set.
TEST(PeerLibraryBinding, StandInWithoutALibrary) {
  auto stand_in = no_library_loader().load("");
  ASSERT_TRUE(stand_in);
  LibraryState library(std::move(stand_in).value());
  EXPECT_EQ(*peer::cue_binding(library), std::nullopt);
  const auto facts = peer::library_facts(library, system_inputs());
  ASSERT_TRUE(facts) << facts.error().message;
  EXPECT_EQ(facts->id, "");
  EXPECT_EQ(facts->sample_route, "usb");
  const core::records::CueBinding band{std::string(32, 'a'), {"x", {}, false}};
  EXPECT_EQ(peer::set_cue_binding(library, band).error().message, "Bandnetwerk is in deze versie nog niet beschikbaar");
  EXPECT_TRUE(peer::state_view_with(library, system_inputs(), core::json::Value::object()));
}

}  // namespace
}  // namespace app
