#include "core/presets/trigger_steps.hpp"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/tests/presets/plan_fixture.hpp"
#include "core/tests/presets/test_support.hpp"

namespace core::presets {
namespace {

using testing::control_step;
using testing::make_device;
using testing::make_preset;
using testing::osc_message;
using testing::preset_uuid;
using testing::program_step;
using testing::raw_step;

const std::string A = preset_uuid(1), B = preset_uuid(2), C = preset_uuid(3), L1 = preset_uuid(11),
                  L2 = preset_uuid(12), G = preset_uuid(90), Off = preset_uuid(91), Gone = preset_uuid(99);

// One event per line: the moment, then the bytes in hex or the OSC address;
// a failed plan is its message alone.
std::vector<std::string> timeline(const Result<Plan>& plan) {
  if (!plan.ok()) return {plan.error().message};
  std::vector<std::string> lines;
  for (const PlanEvent& event : plan->events) {
    std::string line = std::to_string(event.at_ms);
    if (event.osc) line += " " + event.osc->address;
    for (const std::uint8_t byte : event.bytes) {
      char text[4];
      std::snprintf(text, sizeof text, " %02X", byte);
      line += text;
    }
    lines.push_back(line);
  }
  return lines;
}

struct Library {
  std::vector<Preset> presets;
  std::vector<Device> devices;
  TriggerSettings settings = default_trigger_settings();
  records::Song song;

  Library() {
    song.id = "s-1";
    song.title = "Nummer";
  }
  [[nodiscard]] Result<Plan> plan(std::optional<std::string_view> preset_id = std::nullopt) const {
    return song_trigger_steps(song, presets, devices, settings, preset_id);
  }
};

// The preset of the timing example: program, control, OSC and raw, one after another.
Preset four_components(const std::string& id) {
  auto p = make_preset(id, {program_step("Synth", 0, 10), control_step("Synth", 100, 7, 100),
                            raw_step("Synth", 50, {0x90, 0x3C, 0x64})});
  p.trigger.osc = {osc_message("Mixer", "/scene")};
  return p;
}

// Components go out in the default order 1, 4, 6, 2; the pause after each is taken back at the
// end, all but 10 ms, or only the last with a serial queue, and the next preset starts from there.
TEST(SongTriggerSteps, ComponentTimingAndPauses) {
  const struct {
    std::uint32_t after_component_ms;
    bool serial_queue;
    std::vector<std::string> expected;
  } cases[] = {
      {0, false, {"0 C0 0A", "100 B0 07 64", "100 /scene", "150 90 3C 64", "155 C1 05"}},
      {0, true, {"0 C0 0A", "100 B0 07 64", "100 /scene", "150 90 3C 64", "155 C1 05"}},
      {20, false, {"0 C0 0A", "120 B0 07 64", "140 /scene", "165 C1 05", "210 90 3C 64"}},
      {20, true, {"0 C0 0A", "120 B0 07 64", "140 /scene", "210 90 3C 64", "215 C1 05"}},
  };
  for (const auto& c : cases) {
    Library library;
    library.presets = {four_components(A), make_preset(B, {program_step("Synth", 0, 5, 2)})};
    library.song.presets = {A, B};
    library.settings.all_presets = true;
    library.settings.between_presets_ms = 5;
    library.settings.after_component_ms = c.after_component_ms;
    library.settings.serial_queue = c.serial_queue;
    EXPECT_EQ(timeline(library.plan()), c.expected) << c.after_component_ms << " " << c.serial_queue;
  }
}

// Another component order is followed as given; events at one moment keep their planning order.
TEST(SongTriggerSteps, FollowsComponentOrder) {
  Library library;
  library.presets = {four_components(A)};
  library.song.presets = {A};
  library.settings.component_order = {6, 2, 5, 4, 3, 1};
  EXPECT_EQ(timeline(library.plan()),
            (std::vector<std::string>{"0 /scene", "50 90 3C 64", "150 B0 07 64", "150 C0 0A"}));
}

// Only plain attached presets are planned: the first alone by default, all of them with a pause between.
TEST(SongTriggerSteps, PlansFirstOrAllAttachedPresets) {
  Library library;
  auto pinned = make_preset(B, {program_step("Synth", 0, 2)});
  pinned.trigger.pinned = true;
  library.presets = {make_preset(A, {program_step("Synth", 0, 1)}), pinned,
                     make_preset(C, {program_step("Synth", 0, 3)})};
  library.song.presets = {B, A, C};
  library.settings.between_presets_ms = 40;
  EXPECT_EQ(timeline(library.plan()), std::vector<std::string>{"0 C0 01"});
  library.settings.all_presets = true;
  EXPECT_EQ(timeline(library.plan()), (std::vector<std::string>{"0 C0 01", "40 C0 03"}));
  // Asked for by id, a pinned preset is planned alone.
  EXPECT_EQ(timeline(library.plan(B)), std::vector<std::string>{"0 C0 02"});
}

// The attached list keeps the song's order and repeats, and passes over pinned, inactive and unknown ids.
TEST(SongAttachedPresets, PlainAttachedInListOrder) {
  auto inactive = make_preset(B);
  inactive.trigger.active = false;
  auto breaks_only = make_preset(C);
  breaks_only.trigger.pinned_breaks = true;
  const std::vector<Preset> presets{make_preset(A), inactive, breaks_only, make_preset(L1)};
  const std::vector<std::string> ids{L1, B, Gone, A, C, L1};
  std::vector<std::string> found;
  for (const Preset* p : song_attached_presets(ids, presets)) found.push_back(p->id);
  EXPECT_EQ(found, (std::vector<std::string>{L1, A, L1}));
}

// Linked presets are planned inside their preset with the pause before each but the first;
// inactive ones are skipped, missing ones and every kind of loop end the plan.
TEST(SongTriggerSteps, LinkedPresets) {
  Library library;
  auto top = make_preset(A, {program_step("Synth", 0, 1)});
  top.trigger.attached = {L1, B, L2};
  auto inactive = make_preset(B, {program_step("Synth", 0, 9)});
  inactive.trigger.active = false;
  library.presets = {top, inactive, make_preset(L1, {control_step("Synth", 5, 1, 1)}),
                     make_preset(L2, {control_step("Synth", 0, 2, 2)})};
  library.song.presets = {A};
  library.settings.between_presets_ms = 30;
  EXPECT_EQ(timeline(library.plan()), (std::vector<std::string>{"0 C0 01", "5 B0 01 01", "35 B0 02 02"}));

  const auto refused = [&](std::vector<std::string> top_links, std::vector<std::string> l1_links) {
    library.presets[0].trigger.attached = std::move(top_links);
    library.presets[2].trigger.attached = std::move(l1_links);
    return timeline(library.plan());
  };
  using Lines = std::vector<std::string>;
  EXPECT_EQ(refused({A}, {}), Lines{"Cyclische of te diepe presetkoppeling"});
  EXPECT_EQ(refused({L1}, {A}), Lines{"Cyclische of te diepe presetkoppeling"});
  EXPECT_EQ(refused(std::vector<std::string>(128, L1), std::vector<std::string>(128, L2)),
            Lines{"Cyclische of te diepe presetkoppeling"});
  EXPECT_EQ(refused({Gone}, {}), Lines{"Gekoppelde preset ontbreekt of heeft een conflict"});
}

// A step's target is a listed device's route, a port name, "All Ports", or nothing for "port:0" and
// switched-off devices, which add no delay either; a UUID that lists no device ends the plan.
TEST(SongTriggerSteps, RoutesOfSteps) {
  Library library;
  auto off = make_device(Off);
  off.enabled = false;
  auto own = make_device(G);
  own.destination = Destination{preset_uuid(80), "Zaal", "rtp_midi"};
  library.devices = {off, own};
  library.presets = {
      make_preset(A, {program_step(Off, 100, 1), program_step("All Ports", 10, 2), program_step("port:USB 1", 10, 3),
                      program_step("port:0", 10, 4), program_step("Synth", 10, 5), program_step(G, 10, 6)})};
  library.song.presets = {A};
  const auto plan = library.plan();
  ASSERT_TRUE(plan.ok()) << plan.error().message;
  const std::vector<Route> routes{Route{Route::AllPorts{}}, Route{Route::Named{"USB 1"}}, Route{Route::Named{"Synth"}},
                                  Route{Route::ToDestination{*own.destination}}};
  ASSERT_EQ(plan->events.size(), routes.size());
  for (std::size_t i = 0; i < routes.size(); ++i) EXPECT_EQ(plan->events[i].route, routes[i]) << i;
  EXPECT_EQ(timeline(plan), (std::vector<std::string>{"10 C0 02", "20 C0 03", "30 C0 05", "40 C0 06"}));

  library.presets[0].steps.push_back(program_step(Gone, 0, 7));
  EXPECT_EQ(timeline(library.plan()), std::vector<std::string>{"MIDI-route ontbreekt of heeft een conflict"});
}

// The song select comes from "midiSong", or from "midi_song" only when "midiSong" is missing.
TEST(SongTriggerSteps, SongSelectFromSourceFields) {
  using Lines = std::vector<std::string>;
  const struct {
    records::SourceFields fields;
    Lines expected;
  } cases[] = {
      {{{"midiSong", "Song 12"}}, {"0 F3 0C", "0 C0 01"}},
      {{{"midiSong", "geen"}}, {"0 F3 00", "0 C0 01"}},
      {{{"midiSong", "x-127"}}, {"De MIDI-bronwaarde moet tussen 0 en 127 liggen."}},
      {{{"midiSong", "140"}}, {"De MIDI-bronwaarde moet tussen 0 en 127 liggen."}},
      {{{"midiSong", "9223372036854775808"}}, {"Getal te groot"}},
      {{{"midiSong", " "}, {"midi_song", "5"}}, {"0 C0 01"}},
      {{{"midi_song", "5"}}, {"0 F3 05", "0 C0 01"}},
      {{}, {"0 C0 01"}},
  };
  for (const auto& c : cases) {
    Library library;
    library.presets = {make_preset(A, {program_step("Synth", 0, 1)})};
    library.song.presets = {A};
    library.song.source_fields = c.fields;
    library.settings.song_select = true;
    EXPECT_EQ(timeline(library.plan()), c.expected) << c.fields.size();
  }
}

// The accompany devices' share: with `devices_only` only their steps of every attached preset that
// reaches them, without song select or OSC; otherwise after the first preset in full. Presets that do
// not reach them take no pause.
TEST(SongTriggerSteps, AccompanyDevices) {
  Library library;
  library.devices = {make_device(G)};
  auto first = make_preset(A, {program_step(G, 0, 1), program_step("Synth", 0, 2)});
  first.trigger.osc = {osc_message("Mixer", "/scene")};
  auto linking = make_preset(C, {control_step("Synth", 0, 3, 3)});
  linking.trigger.attached = {L1};
  library.presets = {first, make_preset(B, {program_step("Synth", 0, 4)}), linking,
                     make_preset(L1, {control_step(G, 0, 5, 5)})};
  library.song.presets = {A, B, C};
  library.song.source_fields = {{"midiSong", "3"}};
  library.settings.song_select = true;
  library.settings.accompany_devices = {G};
  library.settings.between_presets_ms = 1000;
  EXPECT_EQ(timeline(library.plan()),
            (std::vector<std::string>{"0 F3 03", "0 C0 01", "0 C0 02", "0 /scene", "1000 B0 05 05"}));

  library.settings.devices_only = true;
  EXPECT_EQ(timeline(library.plan()), (std::vector<std::string>{"0 C0 01", "1000 B0 05 05"}));

  library.settings.accompany_devices = {Gone};
  EXPECT_EQ(timeline(library.plan()),
            std::vector<std::string>{"Een extra MIDI-apparaat ontbreekt of heeft een conflict"});
}

// Plans are bounded to 256 events and 16,384 MIDI bytes; OSC events count no bytes.
TEST(SongTriggerSteps, PlanSizeLimits) {
  const auto many_steps = [](const std::string& id, int count) {
    return make_preset(id, std::vector<Step>(count, program_step("Synth", 0, 1)));
  };
  std::vector<std::uint8_t> sysex(4096, 0x01);
  sysex.front() = 0xF0;
  sysex.back() = 0xF7;
  const std::vector<Step> full_bytes(4, raw_step("Synth", 0, sysex));
  auto bytes_and_osc = make_preset(C, full_bytes);
  bytes_and_osc.trigger.osc = std::vector<Osc>(100, osc_message("Mixer", "/scene"));
  auto one_byte_more = make_preset(L1, full_bytes);
  one_byte_more.steps.push_back(raw_step("Synth", 0, {0xF8}));

  const struct {
    std::vector<Preset> presets;
    std::string expected;  // empty: the plan passes
  } cases[] = {
      {{many_steps(A, 128), many_steps(B, 128)}, ""},
      {{many_steps(A, 128), many_steps(B, 128), many_steps(C, 1)}, "Triggerplan is te groot"},
      {{bytes_and_osc}, ""},
      {{one_byte_more}, "Triggerplan is te groot"},
  };
  for (const auto& c : cases) {
    Library library;
    library.presets = c.presets;
    for (const auto& p : c.presets) library.song.presets.push_back(p.id);
    library.settings.all_presets = true;
    EXPECT_EQ(testing::message_of(library.plan()), c.expected) << c.presets.size();
  }
}

// The song's every link must name a known preset; blocked and missing presets end the plan, an
// inactive one asked for by id plans nothing, and invalid settings are refused first.
TEST(SongTriggerSteps, RefusesMissingBlockedAndInvalid) {
  Library library;
  auto blocked = make_preset(B, {program_step("Synth", 0, 1)});
  blocked.blocked_reason = "Onbekend apparaat";
  auto inactive = make_preset(C, {program_step("Synth", 0, 1)});
  inactive.trigger.active = false;
  library.presets = {make_preset(A, {program_step("Synth", 0, 1)}), blocked, inactive};
  library.song.presets = {A, B, C};
  EXPECT_EQ(timeline(library.plan(B)), std::vector<std::string>{"Preset geblokkeerd; bekijk de bronwaarschuwing"});
  EXPECT_EQ(timeline(library.plan(C)), std::vector<std::string>{});
  EXPECT_EQ(timeline(library.plan(Gone)), std::vector<std::string>{"Preset ontbreekt of heeft een conflict"});

  library.presets[0].steps[0].delay_ms = 10'001;
  EXPECT_EQ(timeline(library.plan()), std::vector<std::string>{"Ongeldig presetdoel of wachttijd"});

  library.settings.after_component_ms = 10'001;
  EXPECT_EQ(timeline(library.plan()), std::vector<std::string>{"Ongeldige triggerinstellingen"});

  library.song.presets.push_back(Gone);
  library.settings = default_trigger_settings();
  EXPECT_EQ(timeline(library.plan()), std::vector<std::string>{"Een gekoppeld preset ontbreekt of heeft een conflict"});
}

}  // namespace
}  // namespace core::presets
