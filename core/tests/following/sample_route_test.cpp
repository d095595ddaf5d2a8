#include "core/following/sample_route.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/tests/live_fixture.hpp"

namespace core::following {
namespace {

using testing::song_id;

constexpr std::string_view catalogue = R"([
  {"recording_id":"AB0001","file":"ZVS_AB0001.wav","label":"Intro","songs":[{"source_id":"SRC001","title":"Een"}],"folder":"DIVADI-Samples"}
])";

records::Song sampled_song(int i, std::optional<std::string> choice = std::nullopt) {
  records::Song song = testing::song(i, "Song " + std::to_string(i));
  song.source_id = "SRC001";
  if (choice) song.source_fields.emplace(std::string(sample_field), *choice);
  return song;
}

// Songs 1 (sample by source id), 2 (its choice says no sample) and 3 (an
// unreadable choice), and song 4 in conflict.
class SampleRoute : public ::testing::Test {
 protected:
  SampleRoute() {
    fixture.put(sampled_song(1));
    fixture.put(sampled_song(2, R"({"file":"","folder":"DIVADI-Samples"})"));
    fixture.put(sampled_song(3, "not json"));
    fixture.put(sampled_song(4));
    fixture.fork(records::song_item_key(sampled_song(4)), records::song_to_value(sampled_song(4)), std::nullopt);
    live = testing::live_of(fixture);
  }
  testing::LibraryFixture fixture;
  live::LiveLibrary live;
};

// Each route sets both flags, whatever they held before, and ends the preset
// navigation; only the three exact texts are routes.
TEST_F(SampleRoute, SetRoute) {
  const struct {
    const char* route;
    bool external_sampler;
    bool device_audio;
  } steps[] = {{"device", false, true},
               {"usb", false, false},
               {"device", false, true},
               {"midi", true, false},
               {"usb", false, false}};
  for (const auto& step : steps) {
    live.preset_cursor = 1;
    ASSERT_TRUE(set_sample_route(live, step.route).ok()) << step.route;
    EXPECT_EQ(live.document().trigger_settings.external_sampler, step.external_sampler) << step.route;
    EXPECT_EQ(live.document().trigger_settings.sample_device_audio, step.device_audio) << step.route;
    EXPECT_EQ(sample_route(live.document().trigger_settings), step.route);
    EXPECT_FALSE(live.preset_cursor);
  }
  for (const char* route : {"USB", "Midi", "", "device "}) {
    live.preset_cursor = 1;
    EXPECT_EQ(set_sample_route(live, route).error().message, "Onbekende sample-afspeelroute") << route;
    EXPECT_FALSE(live.document().trigger_settings.external_sampler);
    EXPECT_EQ(live.preset_cursor, 1u);
  }
}

// The external sampler wins over the device-audio flag; a failed save keeps
// the route and the navigation.
TEST_F(SampleRoute, RouteFlagsAndFailedSave) {
  presets::TriggerSettings both = presets::default_trigger_settings();
  both.sample_device_audio = true;
  EXPECT_EQ(sample_route(both), "midi");
  EXPECT_EQ(sample_route(presets::default_trigger_settings()), "midi");

  live.library = {library::clone_library_document(fixture.document), "library.json", false};
  live.preset_cursor = 1;
  EXPECT_EQ(set_sample_route(live, "usb").error().message, "Opslagmap ontbreekt");
  EXPECT_TRUE(live.document().trigger_settings.external_sampler);
  EXPECT_EQ(live.preset_cursor, 1u);
}

// A sample plays only through the USB stick or this device, only for the
// song still current, and only when that song has one.
TEST_F(SampleRoute, SampleForSong) {
  library::Data& d = live.document();
  d.current = song_id(1);
  EXPECT_EQ(sample_for_song(d, song_id(1), catalogue).error().message,
            "Kies X32-USB of Dit toestel als sample-afspeelroute");
  ASSERT_TRUE(set_sample_route(live, "usb").ok());
  const auto sample = sample_for_song(d, song_id(1), catalogue);
  ASSERT_TRUE(sample.ok()) << sample.error().message;
  EXPECT_EQ(*sample, (SampleEntry{"DIVADI-Samples", "ZVS_AB0001.wav", "Intro"}));

  d.current = song_id(2);
  EXPECT_EQ(sample_for_song(d, song_id(1), catalogue).error().message, "Nummer is veranderd; kies het sample opnieuw");
  d.current.reset();
  EXPECT_EQ(sample_for_song(d, song_id(1), catalogue).error().message, "Nummer is veranderd; kies het sample opnieuw");
  for (int i : {2, 3, 4, 9}) {
    d.current = song_id(i);
    EXPECT_EQ(sample_for_song(d, song_id(i), catalogue).error().message, "Geen audiosample gekoppeld aan dit nummer")
        << i;
  }
}

// The status names the route and the current song with its sample; an
// unreadable choice or a song in conflict give no sample and no failure.
TEST_F(SampleRoute, Status) {
  library::Data& d = live.document();
  EXPECT_EQ(sample_status_value(d, catalogue),
            (json::Value{{"external_sampler", true}, {"route", "midi"}, {"sample", nullptr}, {"song", nullptr}}));
  ASSERT_TRUE(set_sample_route(live, "device").ok());
  d.current = song_id(1);
  EXPECT_EQ(json::canonical_text(sample_status_value(d, catalogue)),
            R"({"external_sampler":false,"route":"device","sample":{"file":"ZVS_AB0001.wav","folder":"DIVADI-Samples",)"
            R"("label":"Intro"},"song":")" +
                song_id(1) + R"("})");
  for (int i : {2, 3, 4}) {
    d.current = song_id(i);
    EXPECT_EQ(
        sample_status_value(d, catalogue),
        (json::Value{{"external_sampler", false}, {"route", "device"}, {"sample", nullptr}, {"song", song_id(i)}}))
        << i;
  }
}

}  // namespace
}  // namespace core::following
