#include "core/actions/midi_actions.hpp"

#include <gtest/gtest.h>

#include "core/actions/run_action.hpp"
#include "core/json/canonical.hpp"
#include "core/tests/live_fixture.hpp"
#include "core/tests/presets/plan_fixture.hpp"
#include "core/tests/presets/test_support.hpp"

namespace core {
namespace {

using testing::make_preset;
using testing::message_of;
using testing::preset_uuid;
using testing::program_step;
using testing::song_id;

const std::string A = preset_uuid(1), B = preset_uuid(2), C = preset_uuid(3), Nord = preset_uuid(50);

// A library with a device, a current song linking three presets and a second song without presets.
class MidiActions : public ::testing::Test {
 protected:
  void SetUp() override {
    show.put(testing::make_device(Nord));
    auto bank =
        make_preset(A,
                    {presets::Step{"Synth", 100, presets::Message{presets::ProgramMessage{1, 5, std::nullopt, 10}}},
                     testing::control_step(Nord, 50, 7, 90)},
                    "Intro");
    show.put(bank);
    show.put(make_preset(B, {testing::raw_step("port:USB", 0, {0xF0, 0x7D, 0x01, 0xF7})}, "Koor"));
    show.put(make_preset(C, {program_step("Synth", 0, 3)}, "Slot"));
    records::Song first = testing::song(1, "Nummer");
    first.presets = {A, B, C};
    show.put(first);
    show.put(testing::song(2, "Stil"));
    show.document.current = song_id(1);
  }

  live::ActionResult run(std::string_view path, json::Value body) { return show.run(path, std::move(body)); }

  // The reply without its state view, or the message.
  std::string simulate(int song, const std::string& request_id) {
    auto reply = run("midi/simulate", {{"id", song_id(song)}, {"request_id", request_id}});
    if (!reply.ok()) return reply.error().message;
    EXPECT_EQ(reply->erase("state"), 1u);
    return json::canonical_text(*reply);
  }

  testing::LiveFixture show;
};

// A body that does not read or does not pass the check changes nothing, nor does a failed save;
// a stored change marks the settings as set by hand and clears the preset navigation.
TEST_F(MidiActions, SettingsRefusedOrStored) {
  show.live.preset_cursor = 2;
  EXPECT_EQ(message_of(run("midi/settings", {{"enabled", true}})), "Triggerinstellingen ongeldig");
  EXPECT_EQ(message_of(run("midi/settings", {{"wrap", 1}})), "Triggerinstellingen ongeldig");
  EXPECT_EQ(message_of(run("midi/settings", {{"all_presets", true}, {"devices_only", true}})),
            "Ongeldige triggerinstellingen");
  show.break_saves();
  EXPECT_EQ(message_of(run("midi/settings", {{"wrap", true}})), "Opslagmap ontbreekt");
  EXPECT_EQ(show.document.trigger_settings, presets::default_trigger_settings());
  EXPECT_EQ(show.document.profile_provenance, std::nullopt);
  EXPECT_EQ(show.live.preset_cursor, 2u);

  show.live.library.no_file = true;
  ASSERT_TRUE(run("midi/settings", {{"wrap", true}}).ok());
  EXPECT_TRUE(show.document.trigger_settings.wrap);
  EXPECT_EQ(show.document.profile_provenance, "manual_local_settings");
  EXPECT_EQ(show.live.preset_cursor, std::nullopt);
}

// The trigger preview plans the song or one linked preset and leaves the cursor as it is.
TEST_F(MidiActions, TriggerPreview) {
  show.live.preset_cursor = 1;
  const auto whole = run("midi/trigger_preview", {{"id", song_id(1)}});
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  EXPECT_EQ((*whole)["preset_index"], 1);
  EXPECT_EQ((*whole)["plan"]["events"].size(), 2u);  // the first preset: bank and program, then the control

  const auto one = run("midi/trigger_preview", {{"id", song_id(1)}, {"preset_id", B}});
  ASSERT_TRUE(one.ok()) << one.error().message;
  EXPECT_EQ(json::canonical_text((*one)["plan"]["events"]),
            R"([{"at_ms":0,"bytes":[240,125,1,247],"osc":null,"preset_id":")" + B +
                R"(","route":{"kind":"named","port":"USB"}}])");
  EXPECT_EQ(show.live.preset_cursor, 1u);

  EXPECT_EQ(message_of(run("midi/trigger_preview", {{"id", song_id(2)}, {"preset_id", B}})),
            "Preset hoort niet bij dit nummer");
  EXPECT_EQ(message_of(run("midi/trigger_preview", {{"id", song_id(9)}})), "Nummer ontbreekt");
}

// The navigation preview steps the cursor through the attached presets and stops at the end.
TEST_F(MidiActions, NavigatePreviewMovesCursor) {
  const auto step = [&](json::Value direction, int song = 1) {
    const auto reply = run("midi/navigate_preview", {{"id", song_id(song)}, {"direction", std::move(direction)}});
    return reply.ok() ? (*reply)["preset_index"].dump() : reply.error().message;
  };
  EXPECT_EQ(step(1, 2), "Kies dit nummer eerst");
  EXPECT_EQ(step(1.0), "Presetstap ongeldig");
  EXPECT_EQ(step(-1), "Einde van prezezododa");
  EXPECT_EQ(step(1), "0");
  EXPECT_EQ(step(1), "1");
  EXPECT_EQ(step(1), "2");
  EXPECT_EQ(step(1), "Einde van prezezododa");
  EXPECT_EQ(show.live.preset_cursor, 2u);

  show.live.preset_cursor.reset();
  show.document.trigger_settings.wrap = true;
  EXPECT_EQ(step(-1), "2");
  EXPECT_EQ(step(1), "0");
}

// A song in conflict cannot be previewed; a preview gets a new request id each time and records nothing.
TEST_F(MidiActions, PreviewOfSong) {
  const auto first = run("midi/preview", {{"id", song_id(1)}});
  const auto second = run("midi/preview", {{"id", song_id(1)}});
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE((*first)["request_id"], (*second)["request_id"]);
  EXPECT_TRUE(text::is_uuid_text((*first)["request_id"].get_ref<const std::string&>()));
  EXPECT_EQ((*first)["steps"].size(), 4u);
  EXPECT_TRUE(show.document.rehearsals.empty());

  EXPECT_EQ(message_of(run("midi/preview", {{"id", 1}})), "Nummer-id ontbreekt");
  records::Song changed = testing::song(1, "Links");
  show.fork(records::song_item_key(changed), records::song_to_value(changed),
            records::song_to_value(testing::song(1, "Rechts")));
  EXPECT_EQ(message_of(run("midi/preview", {{"id", song_id(1)}})), "Nummer ontbreekt of heeft een conflict");
}

// A simulation records the song's exact MIDI packets once per request id.
TEST_F(MidiActions, SimulateRecordsExpectedPackets) {
  const std::string request = "6F9619FF-8B86-4011-B42D-00C04FC964FF";
  const std::string reply = simulate(1, request);
  const std::string expected_run =
      R"({"request_id":")" + request + R"(","song_id":")" + song_id(1) + R"(","steps":[)" +
      R"({"at_ms":100,"bytes":[176,0,5,192,10],"device":"Synth","preset_id":")" + A + R"(","preset_name":"Intro"},)" +
      R"({"at_ms":150,"bytes":[176,7,90],"device":")" + Nord + R"(","preset_id":")" + A +
      R"(","preset_name":"Intro"},)" + R"({"at_ms":150,"bytes":[240,125,1,247],"device":"port:USB","preset_id":")" + B +
      R"(","preset_name":"Koor"},)" + R"({"at_ms":150,"bytes":[192,3],"device":"Synth","preset_id":")" + C +
      R"(","preset_name":"Slot"}],)" + R"("title":"Nummer"})";
  EXPECT_EQ(reply, R"({"duplicate":false,"rehearsal":)" + expected_run + "}");
  ASSERT_EQ(show.document.rehearsals.size(), 1u);
  EXPECT_EQ(json::canonical_text(records::rehearsal_to_value(show.document.rehearsals[0])), expected_run);

  EXPECT_EQ(simulate(1, request), R"({"duplicate":true,"rehearsal":)" + expected_run + "}");
  EXPECT_EQ(show.document.rehearsals.size(), 1u);
  EXPECT_EQ(simulate(2, request), "Proef-id hoort bij een ander nummer");
}

// Requests without a song id or a well-formed request id, or for a missing song, record nothing.
TEST_F(MidiActions, SimulateRefusals) {
  EXPECT_EQ(message_of(run("midi/simulate", {{"request_id", preset_uuid(1)}})), "Nummer-id ontbreekt");
  EXPECT_EQ(message_of(run("midi/simulate", {{"id", song_id(1)}})), "Proef-id ontbreekt");
  EXPECT_EQ(simulate(1, "proef-1"), "Proef-id ongeldig");
  EXPECT_EQ(simulate(9, preset_uuid(1)), "Nummer ontbreekt of heeft een conflict");
  EXPECT_TRUE(show.document.rehearsals.empty());
}

// The history holds the newest 32 simulations; the 33rd removes the oldest.
TEST_F(MidiActions, SimulationHistoryCappedAt32) {
  for (int i = 1; i <= 33; ++i) ASSERT_NE(simulate(2, preset_uuid(100 + i)).find("duplicate"), std::string::npos) << i;
  const auto& history = show.document.rehearsals;
  ASSERT_EQ(history.size(), 32u);
  EXPECT_EQ(history.front().request_id, preset_uuid(102));
  EXPECT_EQ(history.back().request_id, preset_uuid(133));
  // The oldest is gone from the history, so its id records afresh.
  EXPECT_NE(simulate(2, preset_uuid(101)).find(R"("duplicate":false)"), std::string::npos);
}

}  // namespace
}  // namespace core
