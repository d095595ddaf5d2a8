// The assistant's tools on this app, over fakes of the services and a
// small show library whose song choice moves its digest.
#include "app/mirl_link/dispatch.hpp"

#include <array>

#include <gtest/gtest.h>

#include "app/tests/fakes.hpp"
#include "network/tests/companion/environment.hpp"

namespace app::mirl_link {
namespace {

using core::json::Value;
using testing::Events;

// Four fixed texts that several tests compare with. Which refusal a ticket gets matters, because
// it shows at which check the proposal stopped.
constexpr std::string_view changed_text =
    "Zezododa of verbinding veranderd; vraag een nieuw voorstel. Niets uitgevoerd";
constexpr std::string_view spent_text = "Voorstel verlopen of al gebruikt; vraag een nieuw voorstel";
constexpr std::string_view owner_text = "Gebruiker of verbinding gewijzigd; niets uitgevoerd";
constexpr std::string_view executed_text = "Uitgevoerd in Zezododa. Niets automatisch herhaald.";

// Two songs and one set; "song/select" moves `current` and the digest.
class ShowLibrary final : public core::view::LibraryAccess {
 public:
  explicit ShowLibrary(std::shared_ptr<Events> events) : events_(std::move(events)) {}

  core::Result<Value> run_action(std::string_view path, Value body) override {
    // Logged before the state changes, with the path and body in the text. This entry starts with
    // "library", so it can't be mistaken for the "selection handler" entry that the proposal tests
    // look for.
    events_->push_back("library " + std::string(path) + " " + body.dump());
    if (path == "song/select") current_ = body["id"];
    return Value{{"done", std::string(path)}};
  }
  // The digest depends on the current song and nothing else: with s1 chosen it is digest-"s1",
  // quotes included, as dump() writes a JSON string. Changing `songs` in a test leaves it as it
  // was.
  std::string library_digest() const override { return "digest-" + current_.dump(); }
  core::Result<core::json::ObjectPieces> status_view() override {
    core::json::ObjectPieces view;
    view.set_members(Value{{"songs", songs},
                           {"sets", Value::array({Value{{"id", "l1"}, {"name", "Avond"}, {"songs", {"s1", "s2"}}}})},
                           {"current", current_},
                           {"current_index", nullptr},
                           {"active_set", nullptr},
                           {"playback_songs", {"s1", "s2"}},
                           {"identity", {{"name", "Podium"}}},
                           {"digest", library_digest()}});
    // Left out altogether when null, so the tools see a status without the member and not one that
    // holds null.
    if (!display_songs.is_null()) view.set("display_songs", display_songs);
    return view;
  }

  Value songs = Value::array({Value{{"id", "s1"}, {"title", "Een"}}, Value{{"id", "s2"}, {"title", "Twee"}}});
  Value display_songs;  // none unless a test sets it

 private:
  std::shared_ptr<Events> events_;
  Value current_ = "s1";
};

struct Tools {
  // Connects the fakes to the state that the tools read. The library pointer is taken before the
  // move, since the unique_ptr is empty afterwards; it stays valid as long as the state holds the
  // library.
  Tools() {
    state.data_folder = scratch.path();
    state.activity = app.context->activity;
    state.peer = app.peer;
    state.cloud = app.context->cloud;
    state.output = app.output;
    auto library = std::make_unique<ShowLibrary>(app.events);
    show = library.get();
    state.library = std::make_shared<LibraryState>(std::move(library));
    // A linked device without a leader. Tests that need more replace this status or change single
    // members of it.
    app.peer->status = Value{{"id", "own"}, {"configured", true}, {"leadership", nullptr}};
  }

  core::Result<Value> run(const std::string& actor, const Value& body) {
    // Cleared before each call, so saw() and comparisons with the whole list concern the last call
    // alone. Look at the events before running the next tool.
    app.events->clear();
    return run_link_tool(state, actor, body);
  }
  std::string message(const std::string& actor, const Value& body) {
    const auto answer = run(actor, body);
    return answer ? "ok" : answer.error().message;
  }
  bool saw(const std::string& event) const {
    // Compares the whole entry, so a part of an event's text does not match.
    return std::find(app.events->begin(), app.events->end(), event) != app.events->end();
  }

  // Declared first and so destroyed last: the folder is still there while the app and the state
  // are taken down.
  network::test::ScratchFolder scratch;
  testing::FakeApp app;
  LinkToolState state;
  ShowLibrary* show = nullptr;  // owned by `state.library`
};

const std::string own = "setlist:0123456789abcdef0123456789abcdef";

Value request(const std::string& op, const std::string& tool, const Value& input) {
  return Value{{"op", op}, {"tool", tool}, {"input", input}};
}
// Carries the ticket and nothing of the action, so what runs has to come from the stored proposal.
Value execute(const Value& ticket) { return Value{{"op", "execute"}, {"ticket", ticket}}; }
Value song_choice(const std::string& id) {
  return request("prepare", "setlist_navigation", Value{{"action", "song"}, {"id", id}, {"reason", "Volgende"}});
}

// The mixer app's tools are bound to their actors and input shapes; the
// soundcheck read reaches the peer side without an app status.
TEST(LinkTools, MixerToolsCheckActorThenInput) {
  Tools tools;
  const Value soundcheck = Value{{"member", "Anna"}, {"exchange", nullptr}};
  const Value profile = Value{{"namespace", "divadi"}, {"member", "Anna"}, {"snapshot", nullptr}};
  struct Case {
    std::string actor;
    Value body;
    std::string expected;
  };
  // The actor is checked before the input. "mixlane-soundcheck:" passes with nothing after the
  // colon but not without the colon, and for profiles "mixlane-profile:native" must match in full,
  // while "mixlane-profile-web:" may be followed by more. A namespace of 161 characters or one
  // with a tab is refused as a namespace; 160 characters get past that check and stop at a later
  // one. Song control takes an empty object as input for its read, but not null.
  const Case cases[] = {
      {"mixlane-soundcheck:", request("read", "mixlane_soundcheck", soundcheck), "ok"},
      {"mixlane-soundcheck", request("read", "mixlane_soundcheck", soundcheck),
       "Soundcheckaanwijzingen zijn alleen beschikbaar voor Mixlane op dit toestel"},
      {"mixlane-soundcheck:x", request("small", "mixlane_soundcheck", soundcheck),
       "Soundcheckaanwijzingen zijn alleen beschikbaar voor Mixlane op dit toestel"},
      {"mixlane-soundcheck:x", request("read", "mixlane_soundcheck", Value{{"member", "Anna"}}),
       "Ongeldige soundcheckstatusvraag"},
      {"mixlane-soundcheck:x", request("read", "mixlane_soundcheck", Value{{"member", "Ann"}, {"exchange", nullptr}}),
       "Vaste gebruiker ontbreekt"},
      {"mixlane-soundcheck:x",
       request("read", "mixlane_soundcheck", Value{{"member", "Annabellaaa"}, {"exchange", nullptr}}),
       "Vaste gebruiker ontbreekt"},
      {"mixlane-profile:native", request("read", "mixlane_member_profile", profile),
       "Persoonlijke Dazazozizuridadav ontbreekt"},
      {"mixlane-profile:nativex", request("read", "mixlane_member_profile", profile),
       "Persoonlijke profieluitwisseling is alleen beschikbaar voor de gekoppelde app"},
      {"mixlane-profile:web", request("read", "mixlane_member_profile", profile),
       "Persoonlijke profieluitwisseling is alleen beschikbaar voor de gekoppelde app"},
      {"mixlane-profile-web:x",
       request("read", "mixlane_member_profile",
               Value{{"namespace", std::string(161, 'n')}, {"member", "Anna"}, {"snapshot", nullptr}}),
       "Profielnamespace ontbreekt"},
      {"mixlane-profile-web:x",
       request("read", "mixlane_member_profile",
               Value{{"namespace", "di\tvadi"}, {"member", "Anna"}, {"snapshot", nullptr}}),
       "Profielnamespace ontbreekt"},
      {"mixlane-profile-web:x",
       request("read", "mixlane_member_profile",
               Value{{"namespace", std::string(160, 'n')}, {"member", "Anna"}, {"snapshot", nullptr}}),
       "Persoonlijke Dazazozizuridadav ontbreekt"},
      {own, request("read", "mixlane_song_control", Value::object()),
       "Songbediening is alleen beschikbaar in Mixlane op het leidende toestel"},
      {"mixlane:lead", request("read", "mixlane_song_control", Value()), "Ongeldige songstatusvraag"},
      {"mixlane:lead", request("small", "mixlane_song_control", Value::object()), "Geen toegestane kleine actie"},
      {own, Value{{"op", "run"}, {"tool", "x"}, {"input", Value::object()}}, "Onbekende opdracht"},
  };
  for (const auto& c : cases) EXPECT_EQ(tools.message(c.actor, c.body), c.expected) << c.actor << " " << c.body.dump();

  const auto read = tools.run("mixlane-soundcheck:abc", request("read", "mixlane_soundcheck", soundcheck));
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)["member"], "Anna");
  // The event comes from the fake peer, so it proves that the read got there and was not answered
  // earlier.
  EXPECT_TRUE(tools.saw("soundcheck Anna read"));
}

// A song's members that no tool reads (lyrics, chords) may stay out of the
// status the tools get: the members the read views copy and song control's
// display list still come through whole.
TEST(LinkTools, ToolsSeeEverySongMemberTheyRead) {
  Tools tools;
  // These seven members are the ones the read view must return unchanged; the lyrics and chords
  // added below must not appear beside them.
  const Value summary = {{"id", "s1"}, {"title", "Een"},          {"artist", "Anna"},       {"key", "C"},
                         {"bpm", 120}, {"duration_seconds", 200}, {"time_signature", "4/4"}};
  Value song = summary;
  song["lyrics"] = "la la";
  song["chords"] = "C G";
  tools.show->songs = Value::array({song});
  // The scope asks for the current song, which is s1 at the start, so the single song set above is
  // the one returned.
  const auto read = tools.run(own, request("read", "read_setlist", Value{{"scope", "huidig_nummer"}}));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["song"], summary);

  // The same song under another title. Song control has to show "Een (kort)" and not the "Een"
  // from `songs`, which proves that it reads the display list.
  tools.show->display_songs = Value::array({Value{{"id", "s1"}, {"title", "Een (kort)"}, {"lyrics", "la"}}});
  // The leader's id equals this device's own id, so this is the leading device, where song control
  // is available.
  tools.app.peer->status = Value{
      {"id", "own"},       {"configured", true},   {"enabled", true},         {"publish", true},
      {"follow", nullptr}, {"auto_follow", false}, {"following_live", false}, {"leadership", {{"leader", "own"}}}};
  const auto control = tools.run("mixlane:lead", request("read", "mixlane_song_control", Value::object()));
  ASSERT_TRUE(control) << control.error().message;
  // The index is the position in the display list, and the lyrics stay out here too.
  EXPECT_EQ((*control)["songs"], Value::array({Value{{"id", "s1"}, {"index", 0}, {"title", "Een (kort)"}}}));
}

// The status members are read again whenever the status holds them in
// other storage, whatever was read before; of a song only the members the
// tools read come through.
TEST(StatusReadings, AMemberInOtherStorageIsReadAgain) {
  // The text is cut in the middle of the title's string, so neither piece is valid JSON by itself
  // and a reader must join them first. Each call makes new storage, even for the same title.
  const auto songs = [](std::string_view title) {
    return std::make_shared<const std::vector<core::json::SharedText>>(std::vector<core::json::SharedText>{
        std::make_shared<const std::string>(R"([{"id":"s1","lyrics":"la la","title":")"),
        std::make_shared<const std::string>(std::string(title) + R"("}])")});
  };
  const auto read_as = [](std::string_view title, std::string_view current) {
    return Value{{"current", current}, {"songs", Value::array({Value{{"id", "s1"}, {"title", title}}})}};
  };
  // "not_there" is missing from the status; the expected values show that such a name is left out
  // of the result instead of appearing as null.
  constexpr std::array<std::string_view, 3> names = {"current", "not_there", "songs"};
  StatusReadings readings;
  core::json::ObjectPieces status;
  // Kept in a variable so that the first storage stays alive. Its address can't be reused for the
  // second text, and the same storage can be put back later.
  const auto first = songs("Een");
  status.set_parts("songs", first);
  status.set("current", Value("s1"));
  EXPECT_EQ(readings.read(status, names), read_as("Een", "s1"));
  // Nothing changed since the line above, so a second read must give the same result, whether or
  // not it is parsed again.
  EXPECT_EQ(readings.read(status, names), read_as("Een", "s1"));

  status.set_parts("songs", songs("Twee"));
  status.set("current", Value("s2"));
  EXPECT_EQ(readings.read(status, names), read_as("Twee", "s2"));
  // Goes back to storage that was read before, but not last. The title must be "Een" again, while
  // the current song stays s2: a change in one member must not bring back an old value of the
  // other.
  status.set_parts("songs", first);
  EXPECT_EQ(readings.read(status, names), read_as("Een", "s2"));
}

// The small actions ask for a fresh exchange only; wrong shapes change
// nothing.
TEST(LinkTools, SmallActions) {
  Tools tools;
  struct Case {
    std::string tool;
    Value input;
    std::string expected;
    std::vector<std::string> effects;
  };
  const std::string started = "ok";
  // `effects` lists events that must appear; when it is empty, the check is that no sync was asked
  // for. Reconnecting the band succeeds without one, while the cloud target does ask for a sync.
  // An object with an unknown key gets the mixer's text, but an empty object is refused as an
  // action that is not allowed.
  const Case cases[] = {
      {"sync_now", Value::object(), started, {"sync requested"}},
      {"sync_now", Value(), "Geen toegestane kleine actie", {}},
      {"sync_now", Value{{"a", 1}}, "Geen toegestane kleine actie", {}},
      {"reconnect", Value{{"target", "band"}}, started, {}},
      {"reconnect", Value{{"target", "cloud"}}, started, {"sync requested"}},
      {"reconnect",
       Value{{"target", "mixer"}},
       "De mixer opnieuw verbinden kan alleen in de Mixlane-app met Beheerrechten.",
       {}},
      {"reconnect",
       Value{{"doel", "band"}},
       "De mixer opnieuw verbinden kan alleen in de Mixlane-app met Beheerrechten.",
       {}},
      {"reconnect", Value::object(), "Geen toegestane kleine actie", {}},
      {"restart", Value::object(), "Geen toegestane kleine actie", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tools.message(own, request("small", c.tool, c.input)), c.expected) << c.tool << c.input.dump();
    for (const auto& effect : c.effects) EXPECT_TRUE(tools.saw(effect)) << effect;
    if (c.effects.empty()) {
      EXPECT_FALSE(tools.saw("sync requested")) << c.tool << c.input.dump();
    }
  }
  // A separate call, because the table checks success and effects but not the text the user gets.
  const auto reply = tools.run(own, request("small", "sync_now", Value::object()));
  EXPECT_EQ((*reply)["content"],
            "Opnieuw ophalen en bijwerken gestart. Er is niets naar de mixer of MIDI-apparatuur verstuurd; "
            "instellingen zijn niet gewijzigd.");
}

// While the app sleeps every tool answers the activity check's message and
// nothing runs.
TEST(LinkTools, AsleepNothingRuns) {
  Tools tools;
  // The request below is one that succeeds while the app is awake, as SmallActions shows, so the
  // refusal comes from the sleep.
  tools.app.fall_asleep();
  EXPECT_EQ(
      tools.message(own, request("small", "sync_now", Value::object())),
      "De opdracht is vervallen doordat de app pauzeerde of opnieuw werd geopend. Voer de handeling opnieuw uit.");
  EXPECT_FALSE(tools.saw("sync requested"));
}

// The prepare reply names the device, the current song and the proposal;
// its ticket runs the action once and is spent by every later try.
TEST(LinkTools, AProposalRunsOnceAfterConfirmation) {
  Tools tools;
  const auto prepared = tools.run(own, song_choice("s2"));
  ASSERT_TRUE(prepared) << prepared.error().message;
  // The device line takes its name from the library's identity and the second line the title of
  // the current song. The third is compared with the reply's own title, so the wording can change
  // without breaking this test.
  EXPECT_EQ((*prepared)["lines"], (Value{"Zezododa · Podium", "Huidig: Een", (*prepared)["title"]}));
  EXPECT_EQ((*prepared)["reason"], "Volgende");
  EXPECT_EQ((*prepared)["warnings"][1],
            "Bij ingeschakelde MIDI-uitvoer kan nummerkeuze de normale cues starten. Mirl zet MIDI nooit zelf aan.");
  // Preparing must not carry out anything: the selection may run once the ticket is executed, not
  // before.
  EXPECT_FALSE(tools.saw("selection handler song/select"));

  const Value ticket = (*prepared)["ticket"];
  const auto done = tools.run(own, execute(ticket));
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ((*done)["content"], executed_text);
  EXPECT_TRUE(tools.saw("selection handler song/select"));
  // The event list was cleared for this call, so the check after it proves that the song was not
  // selected a second time.
  EXPECT_EQ(tools.message(own, execute(ticket)), spent_text);
  EXPECT_FALSE(tools.saw("selection handler song/select"));
}

// Another actor spends the ticket without running it; the rightful actor
// then finds it gone.
TEST(LinkTools, AnotherActorsTicketIsRefusedAndSpent) {
  Tools tools;
  const auto prepared = tools.run(own, request("prepare", "sync_now", Value::object()));
  ASSERT_TRUE(prepared) << prepared.error().message;
  // The ticket is bound to the actor that prepared it. A wrong actor gets a message of its own,
  // and the ticket is used up by the attempt, so the rightful owner has to ask for a new proposal.
  EXPECT_EQ(tools.message("mixlane:lead", execute((*prepared)["ticket"])), owner_text);
  EXPECT_EQ(tools.message(own, execute((*prepared)["ticket"])), spent_text);
  EXPECT_FALSE(tools.saw("sync requested"));
  // A ticket that was never given out gets the same text as a spent one, so the answer does not
  // tell the two apart.
  EXPECT_EQ(tools.message(own, execute(Value(std::string(36, 'a')))), spent_text);
}

// A hand song choice, or a pause and wake, between prepare and execute:
// the snapshot text, and nothing runs.
TEST(LinkTools, AChangeInBetweenStopsTheProposal) {
  Tools tools;
  const auto by_hand = tools.run(own, song_choice("s2"));
  ASSERT_TRUE(by_hand);
  // Goes straight to the library and not through the tools, as a choice by hand would. It moves
  // the digest from digest-"s1" to digest-"s2", and that alone stops the proposal, even though s2
  // is the very song it wanted to choose.
  ASSERT_TRUE(run_library_action(*tools.state.library, "song/select", Value{{"id", "s2"}}, false));
  EXPECT_EQ(tools.message(own, execute((*by_hand)["ticket"])), changed_text);
  EXPECT_FALSE(tools.saw("selection handler song/select"));

  // A new proposal is needed for the second half. It is made after the choice by hand, so that
  // change can't be the reason it is refused.
  const auto paused = tools.run(own, request("prepare", "sync_now", Value::object()));
  ASSERT_TRUE(paused);
  tools.app.fall_asleep();
  // The app is awake again when the ticket is executed, so the sleep message no longer applies.
  // The pause itself must still count as a change, or an old proposal could run after the app was
  // away.
  ASSERT_TRUE(tools.app.context->activity->touch_activity());
  EXPECT_EQ(tools.message(own, execute((*paused)["ticket"])), changed_text);
  EXPECT_FALSE(tools.saw("sync requested"));
}

// Following: its own warning, output off first, then the peer mode; a
// missing `enabled` counts as off, and without a band it refuses.
TEST(LinkTools, FollowProposal) {
  Tools tools;
  const auto prepared =
      tools.run(own, request("prepare", "follow_song", Value{{"enabled", true}, {"reason", "Bandleider"}}));
  ASSERT_TRUE(prepared) << prepared.error().message;
  EXPECT_EQ((*prepared)["reason"], "Bandleider");
  EXPECT_EQ((*prepared)["warnings"][1], "MIDI-uitvoer gaat uit bij het wijzigen van volgen.");
  ASSERT_TRUE(tools.run(own, execute((*prepared)["ticket"])));
  // Compares the whole list, so it checks the order as well as that nothing else happened: the
  // output is off before the follow mode changes.
  EXPECT_EQ(*tools.app.events, (Events{"disarm", "peer peer/mode"}));

  // Set before the proposal is prepared, so the status is the same at prepare and execute and the
  // refusal can't be the one for a change in between. Preparing still succeeds without a band; the
  // check comes at execution.
  tools.app.peer->status["configured"] = false;
  const auto unlinked =
      tools.run(own, request("prepare", "follow_song", Value{{"enabled", false}, {"reason", "Zelf"}}));
  ASSERT_TRUE(unlinked);
  EXPECT_EQ(tools.message(own, execute((*unlinked)["ticket"])), "Koppel eerst de bandverbinding");
  // The refusal must come before the first step, or a failed action would leave the output
  // switched off.
  EXPECT_FALSE(tools.saw("disarm"));
}

}  // namespace
}  // namespace app::mirl_link
