#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/json/canonical.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/view/library_view.hpp"
#include "core/view/view_cache.hpp"

namespace core {
namespace {

presets::Preset preset(const std::string& id, const std::string& name) {
  presets::Preset p;
  p.id = id;
  p.name = name;
  return p;
}

presets::Device device(const std::string& id, const std::string& name) {
  presets::Device d;
  d.id = id;
  d.name = name;
  d.numbering = "zero";
  return d;
}

// One cache through the changes that the `presets` and `devices` members
// follow: each view equals the plain view, and a member is written again
// exactly when the current items under its prefix changed (a new text
// holder), and otherwise kept.
TEST(ListingPieces, FollowPresetAndDeviceChanges) {
  testing::LibraryFixture library;
  live::LiveLibrary live;
  live.library.no_file = true;
  view::ViewCache cache;
  std::shared_ptr<const void> presets_held;
  std::shared_ptr<const void> devices_held;
  const auto check = [&](const std::string& what, bool presets_new, bool devices_new) {
    live.library.document = library.document;
    const auto pieces = view::view_pieces(live, 0, cache);
    ASSERT_EQ(pieces.text(), json::canonical_text(view::library_view(live, 0))) << what;
    const auto presets_now = pieces.member_holder("presets");
    const auto devices_now = pieces.member_holder("devices");
    EXPECT_EQ(presets_now != presets_held, presets_new) << what;
    EXPECT_EQ(devices_now != devices_held, devices_new) << what;
    presets_held = presets_now;
    devices_held = devices_now;
  };
  library.put(preset("p1", "Intro"));
  library.put(preset("p2", "Outro"));
  library.put(device("d1", "Synth"));
  check("start", true, true);
  library.put(testing::song(1, "Een"));
  check("a song added", false, false);
  library.put(preset("p2", "Slot"));
  check("a preset edited", true, false);
  library.put("preset:p1", std::nullopt);
  check("a preset deleted", true, false);
  EXPECT_EQ(view::view_pieces(live, 0, cache).member_text("presets").find("p1"), std::string::npos);
  library.fork("preset:p2", presets::preset_to_value(preset("p2", "Links")),
               presets::preset_to_value(preset("p2", "Rechts")));
  check("a preset in conflict", true, false);
  EXPECT_EQ(view::view_pieces(live, 0, cache).member_text("presets"), "[]");
  library.put(preset("p2", "Samen"));
  check("the conflict resolved", true, false);
  library.put("preset:p3", json::Value("kapot"));
  check("a preset that does not read", true, false);
  library.put(device("d2", "Lichten"));
  check("a device added", false, true);
  check("nothing changed", false, false);
}

}  // namespace
}  // namespace core
