/*
 * Checks how actions::rehearsal_plan turns a song's preset links and a list of presets into one
 * run of timed steps, and how append_rehearsal bounds the stored history. The planning tests build
 * presets with the shared fixture helpers, link them by id through song_linking, and compare
 * either the finished run or the refusal message. Nothing is stored or sent: the presets are
 * passed in directly, so no library is needed.
 */
#include "core/actions/rehearsal_plan.hpp"

#include <gtest/gtest.h>

#include "core/tests/presets/plan_fixture.hpp"
#include "core/tests/presets/test_support.hpp"

namespace core {
namespace {

using testing::make_preset;
using testing::message_of;
using testing::preset_uuid;
using testing::program_step;
using testing::raw_step;

// The fixed id and title are read back from the finished run in the first test, so changing them
// here breaks that comparison.
records::Song song_linking(std::vector<std::string> presets) {
  records::Song song;
  song.id = "s-1";
  song.title = "Nummer";
  song.presets = std::move(presets);
  return song;
}

// One time line runs across the presets, each step stamped after its own delay, with the song's entry
// as preset id; a song without presets gives an empty run.
TEST(RehearsalPlan, StepsOnOneTimeLine) {
  // The delays 100, 50, 100 and 50 add up to the expected times 100, 150, 250 and 300. The clock
  // does not restart at the second preset, nor per device, although both presets use "Synth".
  const std::vector<presets::Preset> presets{
      make_preset(preset_uuid(1), {program_step("Synth", 100, 1), program_step("Synth", 50, 2)}, "Eerste"),
      make_preset(preset_uuid(2), {program_step("port:USB", 100, 3), raw_step("Synth", 50, {0xF8})}, "Tweede")};
  const auto run = actions::rehearsal_plan("r-1", song_linking({preset_uuid(1), preset_uuid(2)}), presets);
  ASSERT_TRUE(run.ok()) << run.error().message;
  EXPECT_EQ(run->steps, (std::vector<records::PlannedStep>{{preset_uuid(1), "Eerste", "Synth", 100, {0xC0, 1}},
                                                           {preset_uuid(1), "Eerste", "Synth", 150, {0xC0, 2}},
                                                           {preset_uuid(2), "Tweede", "port:USB", 250, {0xC0, 3}},
                                                           {preset_uuid(2), "Tweede", "Synth", 300, {0xF8}}}));
  EXPECT_EQ((std::vector<std::string>{run->request_id, run->song_id, run->title}),
            (std::vector<std::string>{"r-1", "s-1", "Nummer"}));

  // With no links, the empty preset list is not an error either.
  const auto empty = actions::rehearsal_plan("r-2", song_linking({}), {});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->steps.empty());
}

// 256 steps and 16,384 bytes pass; one step or one byte more is refused.
TEST(RehearsalPlan, BoundsStepsAndBytes) {
  // A complete 4096-byte system exclusive message: start byte, data bytes below 0x80, end byte.
  // Four of them make exactly 16,384 bytes.
  std::vector<std::uint8_t> sysex(4096, 0x01);
  sysex.front() = 0xF0;
  sysex.back() = 0xF7;
  const std::vector<presets::Preset> presets{
      make_preset(preset_uuid(1), std::vector<presets::Step>(128, program_step("Synth", 0, 1))),
      make_preset(preset_uuid(2), {program_step("Synth", 0, 1)}),
      make_preset(preset_uuid(3), std::vector<presets::Step>(4, raw_step("Synth", 0, sysex))),
      make_preset(preset_uuid(4), {raw_step("Synth", 0, {0xF8})})};
  const std::string too_big = "Gebruik maximaal 256 stappen en 16 KiB aan MIDI-gegevens per proef.";
  // Each pair crosses one bound while staying far below the other. Linking the 128-step preset
  // twice gives 256 steps of 2 bytes, and one more step makes 257. The four long messages fill
  // 16,384 bytes in 4 steps, and a single 0xF8 makes 16,385. An empty expected text means the run
  // is accepted.
  const struct {
    std::vector<std::string> links;
    std::string expected;
  } cases[] = {
      {{preset_uuid(1), preset_uuid(1)}, ""},
      {{preset_uuid(1), preset_uuid(1), preset_uuid(2)}, too_big},
      {{preset_uuid(3)}, ""},
      {{preset_uuid(3), preset_uuid(4)}, too_big},
  };
  for (const auto& c : cases)
    EXPECT_EQ(message_of(actions::rehearsal_plan("r", song_linking(c.links), presets)), c.expected) << c.links.size();
}

// Missing, invalid and blocked presets end the run; a blocked one is named with its reason.
TEST(RehearsalPlan, RefusesMissingInvalidAndBlocked) {
  // Its step is valid, so the refusal can come only from the blocked reason.
  auto blocked = make_preset(preset_uuid(2), {program_step("Synth", 0, 1)}, "Koor");
  blocked.blocked_reason = "Bronpoort ontbreekt";
  // Program 200 does not fit a MIDI data byte. Both faulty presets are passed in every call, yet
  // each message concerns the linked one: faults in presets the song does not link are not
  // reported.
  const std::vector<presets::Preset> presets{make_preset(preset_uuid(1), {program_step("Synth", 0, 200)}), blocked};
  EXPECT_EQ(message_of(actions::rehearsal_plan("r", song_linking({preset_uuid(9)}), presets)),
            "Een gekoppeld preset ontbreekt of heeft een conflict");
  EXPECT_EQ(message_of(actions::rehearsal_plan("r", song_linking({preset_uuid(1)}), presets)),
            "MIDI-waarden moeten tussen 0 en 127 liggen.");
  EXPECT_EQ(message_of(actions::rehearsal_plan("r", song_linking({preset_uuid(2)}), presets)),
            "Preset 'Koor' is geblokkeerd: Bronpoort ontbreekt");
}

// The history keeps the newest 32 runs, oldest first.
TEST(AppendRehearsal, KeepsNewest32) {
  std::vector<records::Rehearsal> history;
  // Ids run from 0 to 32, one run too many, so "0" is dropped and "1" becomes the oldest.
  for (int i = 0; i < 33; ++i) actions::append_rehearsal(history, records::Rehearsal{std::to_string(i), "s", "t", {}});
  ASSERT_EQ(history.size(), 32u);
  EXPECT_EQ(history.front().request_id, "1");
  EXPECT_EQ(history.back().request_id, "32");
}

}  // namespace
}  // namespace core
