#include "core/following/preset_navigation.hpp"

#include <gtest/gtest.h>

#include "core/tests/live_fixture.hpp"
#include "core/tests/presets/plan_fixture.hpp"
#include "core/tests/presets/test_support.hpp"

namespace core::following {
namespace {

using testing::make_preset;
using testing::message_of;
using testing::preset_uuid;
using testing::program_step;

const std::string A = preset_uuid(1), B = preset_uuid(2), C = preset_uuid(3), Pinned = preset_uuid(4),
                  On = preset_uuid(5), Off = preset_uuid(6);

// A current song linking A, B, C (attached), a pinned preset and a pinned on/off pair; each preset sends its
// own program number, so a plan tells which preset went.
class PresetNavigation : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pinned = make_preset(Pinned, {program_step("Synth", 0, 4)});
    pinned.trigger.pinned = true;
    auto on = make_preset(On, {program_step("Synth", 0, 5)});
    on.source_fields["divadi.paired_preset"] = Off;
    on.trigger.pinned = true;
    for (const presets::Preset& p :
         {make_preset(A, {program_step("Synth", 0, 1)}, "Intro"), make_preset(B, {program_step("Synth", 0, 2)}),
          make_preset(C, {program_step("Synth", 0, 3)}), pinned, on,
          make_preset(Off, {program_step("Synth", 0, 6)}, "Uit")})
      show.put(p);
    show.put(song_with({A, B, C, Pinned, On}));
    show.put(testing::song(2, "Ander nummer"));
    show.document.current = testing::song_id(1);
  }

  static records::Song song_with(std::vector<std::string> presets) {
    records::Song s = testing::song(1, "Nummer");
    s.presets = std::move(presets);
    return s;
  }

  Result<Navigation> navigate(json::Value request, std::uint64_t generation = 1) {
    if (request.is_object() && !request.contains("id")) request["id"] = testing::song_id(1);
    return show.with_live([&](live::LiveLibrary& l) { return navigate_preset(l, request, generation); });
  }

  // Reports the send as done.
  void record(const SentPreset& sent) {
    show.with_live([&](live::LiveLibrary& l) { record_sent_preset(l, sent); });
  }

  // The navigation context of the library as it stands.
  std::string context() {
    return show.with_live([](const live::LiveLibrary& l) { return preset_context_value(l); });
  }

  // Navigates and, when that chose a preset, reports the send as done; gives the chosen index or the message.
  std::string step_and_send(int direction) {
    auto result = navigate({{"direction", direction}});
    if (!result.ok()) return result.error().message;
    record(*result->sent);
    return result->answer["index"].dump();
  }

  // The program numbers the plan sends.
  static std::vector<int> programs(const presets::Plan& plan) {
    std::vector<int> out;
    for (const auto& event : plan.events) out.push_back(event.bytes.back());
    return out;
  }

  testing::LiveFixture show;
};

// The step rule inside and past both ends, with and without wrap, from no index, and for bad input.
TEST(StepIndex, EndsWrapAndBadInput) {
  const struct {
    std::optional<std::size_t> current;
    int direction;
    std::size_t count;
    bool wrap;
    std::string expected;
  } cases[] = {
      {1, 1, 3, false, "2"},
      {2, 1, 3, false, "Einde van prezezododa"},
      {2, 1, 3, true, "0"},
      {0, -1, 3, false, "Einde van prezezododa"},
      {0, -1, 3, true, "2"},
      {std::nullopt, 1, 3, false, "0"},
      {std::nullopt, -1, 3, true, "2"},
      {std::nullopt, -1, 3, false, "Einde van prezezododa"},
      {std::nullopt, 1, 0, true, "Geen volgende/vorige preset"},
      {0, 2, 3, true, "Geen volgende/vorige preset"},
      {0, 0, 3, true, "Geen volgende/vorige preset"},
  };
  for (const auto& c : cases) {
    const auto index = step_index(c.current, c.direction, c.count, c.wrap);
    EXPECT_EQ(index.ok() ? std::to_string(*index) : index.error().message, c.expected)
        << c.current.value_or(99) << " " << c.direction << " " << c.count << " " << c.wrap;
  }
}

// Only the JSON integers 1 and -1 are directions.
TEST(DirectionFromValue, OnlyIntegerOneOrMinusOne) {
  EXPECT_EQ(direction_from_value(json::Value(1)), 1);
  EXPECT_EQ(direction_from_value(json::Value(-1)), -1);
  for (const json::Value& other : {json::Value(1.0), json::Value(2), json::Value(0), json::Value("1"),
                                   json::Value(true), json::Value(UINT64_MAX), json::Value(nullptr)})
    EXPECT_EQ(direction_from_value(other), std::nullopt) << other.dump();
}

// Sent steps walk the attached list and stop at its ends; with wrap they go round.
TEST_F(PresetNavigation, StepsStopAtEndsUnlessWrapping) {
  EXPECT_EQ(step_and_send(1), "0");
  EXPECT_EQ(step_and_send(1), "1");
  EXPECT_EQ(step_and_send(1), "2");
  EXPECT_EQ(step_and_send(1), "Einde van prezezododa");
  EXPECT_EQ(step_and_send(-1), "1");
  EXPECT_EQ(step_and_send(-1), "0");
  EXPECT_EQ(step_and_send(-1), "Einde van prezezododa");

  show.document.trigger_settings.wrap = true;  // a new context: the memory starts afresh
  EXPECT_EQ(step_and_send(-1), "2");
  EXPECT_EQ(step_and_send(1), "0");
}

// Stepping back before anything went out takes the last preset with wrap and is refused without it.
TEST_F(PresetNavigation, StepBackWithoutSentPreset) {
  EXPECT_EQ(message_of(navigate({{"direction", -1}})), "Er is nog geen vorig verstuurd preset");
  show.document.trigger_settings.wrap = true;
  const auto back = navigate({{"direction", -1}});
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(back->answer["index"], 2);
  EXPECT_EQ(programs(back->plan), std::vector<int>{3});

  show.put(song_with({Pinned}));  // nothing attached
  EXPECT_EQ(message_of(navigate({{"direction", -1}})), "Er is nog geen vorig verstuurd preset");
  EXPECT_EQ(message_of(navigate({{"direction", 1}})), "Geen volgende/vorige preset");
}

// Planning alone never moves the position; a report that no longer fits is ignored.
TEST_F(PresetNavigation, PositionMovesOnlyAfterConfirmedSend) {
  const auto first = navigate({{"direction", 1}});
  const auto again = navigate({{"direction", 1}});
  ASSERT_TRUE(first.ok() && again.ok());
  EXPECT_EQ(first->sent, again->sent);
  EXPECT_EQ(first->sent->index, 0u);
  EXPECT_EQ(show.live.preset_sends.last_sent, std::nullopt);

  SentPreset stale = *first->sent;
  stale.generation = 7;
  record(stale);
  SentPreset other_preset = *first->sent;
  other_preset.sent_preset_id = B;
  record(other_preset);
  SentPreset wrong_index = *first->sent;
  wrong_index.index = 1;
  record(wrong_index);
  EXPECT_EQ(show.live.preset_sends.last_sent, std::nullopt);

  record(*first->sent);
  EXPECT_EQ(show.live.preset_sends.last_sent, 0u);
  EXPECT_EQ(show.live.preset_cursor, 0u);
  EXPECT_EQ(step_and_send(1), "1");
}

// A preset or device edit or a new song selection between two steps starts again at the first preset.
TEST_F(PresetNavigation, ContextOrGenerationChangeResets) {
  EXPECT_EQ(step_and_send(1), "0");
  EXPECT_EQ(step_and_send(1), "1");
  EXPECT_EQ(show.live.preset_sends.context, context());
  show.put(make_preset(C, {program_step("Synth", 0, 33)}));
  EXPECT_EQ(step_and_send(1), "0");
  EXPECT_EQ(step_and_send(1), "1");
  show.put(testing::make_device(preset_uuid(60)));
  EXPECT_NE(show.live.preset_sends.context, context());
  EXPECT_EQ(step_and_send(1), "0");

  const auto next_selection = navigate({{"direction", 1}}, 2);
  ASSERT_TRUE(next_selection.ok());
  EXPECT_EQ(next_selection->answer["index"], 0);
  EXPECT_EQ(show.live.preset_sends.last_sent, std::nullopt);
}

// Requests for songs that are missing or not current, and malformed steps, are refused.
TEST_F(PresetNavigation, RefusesBadRequests) {
  const struct {
    json::Value request;
    std::string expected;
  } cases[] = {
      {json::Value::array({1}), "Nummer ontbreekt"},
      {{{"id", testing::song_id(9)}, {"direction", 1}}, "Nummer ontbreekt"},
      {{{"id", 5}, {"direction", 1}}, "Nummer ontbreekt"},
      {{{"id", testing::song_id(2)}, {"direction", 1}}, "Kies dit nummer eerst"},
      {{{"direction", 2}}, "Presetstap ongeldig"},
      {{{"direction", 0}}, "Presetstap ongeldig"},
      {{{"direction", 1.0}}, "Presetstap ongeldig"},
      {{{"direction", 1}, {"preset_id", A}}, "Kies een preset of gebruik vorige/volgende"},
      {{{"preset_id", preset_uuid(77)}}, "Preset hoort niet bij dit nummer"},
      {{{"preset_id", A}, {"pair_action", 1}}, "Gepaard keuze ongeldig"},
      {{{"preset_id", A}, {"pair_action", "on"}}, "Dit preset heeft geen aan/uit-paar"},
      {{{"preset_id", On}, {"pair_action", "flip"}}, "Kies aan, uit of wisselen"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(navigate(c.request)), c.expected) << c.request.dump();

  show.document.trigger_settings.all_presets = true;
  EXPECT_EQ(message_of(navigate({{"pair_action", "on"}})), "Kies één gepaard preset");
}

// A linked preset that is not attached is sent alone by id, without an index.
TEST_F(PresetNavigation, PicksLinkedPresetById) {
  const auto picked = navigate({{"preset_id", Pinned}});
  ASSERT_TRUE(picked.ok()) << picked.error().message;
  EXPECT_EQ(
      picked->answer,
      (json::Value{{"index", nullptr}, {"paired_on", nullptr}, {"preset_id", Pinned}, {"preset_name", "Preset"}}));
  EXPECT_EQ(programs(picked->plan), std::vector<int>{4});
  record(*picked->sent);
  EXPECT_EQ(step_and_send(1), "0");
}

// A toggle sends the on side first, then the off-preset once the on side went out, then on again.
TEST_F(PresetNavigation, TogglesPairedPreset) {
  const auto toggle = [&] {
    auto result = navigate({{"preset_id", On}, {"pair_action", "toggle"}});
    EXPECT_TRUE(result.ok()) << result.error().message;
    return std::move(result).value();
  };
  const Navigation first = toggle();
  EXPECT_EQ(first.answer["paired_on"], true);
  EXPECT_EQ(toggle().sent, first.sent);  // nothing went out yet
  record(*first.sent);

  const Navigation second = toggle();
  EXPECT_EQ(second.answer["paired_on"], false);
  EXPECT_EQ(second.answer["preset_name"], "Uit");
  EXPECT_EQ(programs(second.plan), std::vector<int>{6});
  EXPECT_EQ(second.sent->chosen_preset_id, On);
  record(*second.sent);
  EXPECT_EQ(show.live.preset_sends.pair_sides, (std::map<std::string, bool, std::less<>>{{On, false}}));
  EXPECT_EQ(toggle().answer["paired_on"], true);

  auto off = make_preset(Off, {program_step("Synth", 0, 6)});
  off.trigger.active = false;
  show.put(off);
  EXPECT_EQ(message_of(navigate({{"preset_id", On}})),
            "Het gepaarde preset ontbreekt, staat uit of heeft een conflict");
}

// A request that names nothing plans the whole song: with one preset per song it is the first, with
// all presets none is chosen.
TEST_F(PresetNavigation, RequestNamingNothingPlansWholeSong) {
  const auto first = navigate(json::Value::object());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first->answer["index"], 0);
  EXPECT_EQ(first->sent->sent_preset_id, A);

  show.document.trigger_settings.all_presets = true;
  const auto all = navigate(json::Value::object());
  ASSERT_TRUE(all.ok()) << all.error().message;
  EXPECT_EQ(programs(all->plan), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(all->sent, std::nullopt);
  EXPECT_EQ(
      all->answer,
      (json::Value{{"index", nullptr}, {"paired_on", nullptr}, {"preset_id", nullptr}, {"preset_name", nullptr}}));
}

}  // namespace
}  // namespace core::following
