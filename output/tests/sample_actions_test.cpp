#include "output/samples/sample_actions.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <thread>

#include "core/following/song_sample.hpp"
#include "output/routes/messages.hpp"
#include "output/service.hpp"
#include "output/tests/device_audio_fakes.hpp"
#include "output/tests/service_fakes.hpp"
#include "output/tests/temp_folder.hpp"

namespace output {
namespace {

namespace msg = messages;
using core::json::Value;
using core::testing::song_id;
using testing::clip_content;

constexpr const char* intro_file = "ZVS_PH0001.wav";
constexpr const char* other_file = "ZVS_PH0002.wav";

core::records::Song sampled_song(int i, const std::string& file) {
  auto song = core::testing::song(i, "Nummer " + std::to_string(i));
  song.source_fields.emplace(std::string(core::following::sample_field),
                             R"({"file":")" + file + R"(","folder":"DIVADI-Samples"})");
  return song;
}

// The recorder app as the sample actions reach it: every command is kept,
// and `answers` are given in turn (the last one again once they run out).
struct FakeRecorder {
  std::vector<Value> commands;
  std::deque<core::Result<Value>> answers{core::fail(std::string(msg::recorder_silent))};
  core::Result<Value> operator()(Value command) {
    commands.push_back(std::move(command));
    auto answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }
  [[nodiscard]] int count(std::string_view action) const {
    return static_cast<int>(
        std::count_if(commands.begin(), commands.end(), [&](const Value& c) { return c["action"] == action; }));
  }
};

class SampleActions : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    library_->show.put(sampled_song(1, intro_file));
    library_->show.put(sampled_song(2, other_file));
    library_->show.document.current = song_id(1);
    route("usb");
  }
  void route(const std::string& to) {
    auto& settings = library_->show.document.trigger_settings;
    settings.external_sampler = to == "midi";
    settings.sample_device_audio = to == "device";
  }
  std::string stored_route() {
    const auto& s = library_->show.document.trigger_settings;
    return s.external_sampler ? "midi" : s.sample_device_audio ? "device" : "usb";
  }
  std::shared_ptr<OutputService> start(bool with_player = false) {
    ServiceParts parts{library_, peer_, nullptr, &library_->platform, [this] { return now_; }, {}};
    parts.catalogue =
        std::vector<local_audio::Clip>{{intro_file, "Intro", 100'000, core::crypto::sha256_hex(clip_content(1))}};
    parts.recorder = [this](Value command) { return recorder_(std::move(command)); };
    parts.ensure_recorder = [this]() -> core::Result<void> {
      ++ensured_;
      return ensure_result_;
    };
    parts.sleep = [this](std::chrono::milliseconds d) { now_ += d; };
    auto service = OutputService::start(path("output.json"), std::move(parts));
    EXPECT_TRUE(service.ok());
    if (with_player) local_audio::install_audio_player(*(*service)->audio(), player_);
    return *service;
  }
  static std::string message(const core::Result<Value>& r) { return r ? "" : r.error().message; }

  std::shared_ptr<testing::TestLibrary> library_ = std::make_shared<testing::TestLibrary>();
  std::shared_ptr<testing::TestPeer> peer_ = std::make_shared<testing::TestPeer>();
  std::shared_ptr<testing::FakePlayer> player_ = std::make_shared<testing::FakePlayer>();
  FakeRecorder recorder_;
  int ensured_ = 0;
  core::Result<void> ensure_result_ = core::ok();
  std::chrono::steady_clock::time_point now_{};
};

// An unreachable recorder app does not fail the status on "usb" or
// "midi"; on "device" the recorder app is never asked.
TEST_F(SampleActions, StatusOnEachRoute) {
  auto s = start();
  const auto usb = s->handle_action("output/samples_status", Value::object());
  ASSERT_TRUE(usb.ok()) << usb.error().message;
  EXPECT_EQ((*usb)["recorder"], (Value{{"available", false}, {"error", msg::recorder_silent}}));
  EXPECT_EQ((*usb)["settings"]["route"], "usb");
  EXPECT_EQ((*usb)["settings"]["song"], song_id(1));
  EXPECT_EQ((*usb)["settings"]["can_start"], true);
  EXPECT_EQ((*usb)["settings"]["permission_error"], nullptr);
  EXPECT_EQ((*usb)["device_audio"]["supported"], false);
  EXPECT_EQ(recorder_.commands, (std::vector<Value>{{{"action", "status"}}}));

  route("device");
  const auto device = s->handle_action("output/samples_status", {{"ignored", 1}});
  ASSERT_TRUE(device.ok());
  EXPECT_FALSE(device->contains("recorder"));
  EXPECT_EQ(recorder_.commands.size(), 1u);
}

// The route choice: one member, a known route or the sampler flag.
TEST_F(SampleActions, ModeChoices) {
  auto s = start();
  const std::tuple<Value, std::string, std::string> cases[] = {
      {{{"route", "usb"}, {"external_sampler", true}}, std::string(msg::sampler_choice_invalid), "usb"},
      {Value::object(), std::string(msg::sampler_choice_invalid), "usb"},
      {{{"route", 5}}, std::string(msg::choose_play_route), "usb"},
      {{{"route", "cloud"}}, std::string(msg::unknown_play_route), "usb"},
      {{{"route", "device"}}, std::string(msg::device_route_android_only), "usb"},
      {{{"external_sampler", "ja"}}, std::string(msg::choose_play_route), "usb"},
      {{{"external_sampler", true}}, "", "midi"},
      {{{"external_sampler", false}}, "", "usb"},
      {{{"route", "midi"}}, "", "midi"},
  };
  for (const auto& [body, error, stored] : cases) {
    EXPECT_EQ(message(s->handle_action("output/samples_mode", body)), error) << body.dump();
    EXPECT_EQ(stored_route(), stored) << body.dump();
  }
  // With a player that can play, "device" is a route too.
  local_audio::install_audio_player(*s->audio(), player_);
  EXPECT_EQ(message(s->handle_action("output/samples_mode", {{"route", "device"}})), "");
  EXPECT_EQ(stored_route(), "device");
}

// Every switch stops device audio and switches output off; only leaving
// "usb" asks the recorder app, and only a playing or busy one refuses it.
TEST_F(SampleActions, ModeSwitchSteps) {
  auto s = start(true);
  ASSERT_TRUE(s->handle_action("output/samples_mode", {{"route", "usb"}}).ok());
  EXPECT_EQ(recorder_.count("status"), 1);  // the reply's status only
  EXPECT_EQ(player_->stops, 1);
  EXPECT_EQ(ensured_, 1);
  EXPECT_GT(s->flags().generation.load(), 1u);

  recorder_.answers = {Value{{"playing", true}}};
  EXPECT_EQ(message(s->handle_action("output/samples_mode", {{"route", "midi"}})), msg::stop_usb_first);
  EXPECT_EQ(stored_route(), "usb");
  EXPECT_EQ(player_->stops, 1);

  recorder_.answers = {core::fail(std::string(msg::recorder_silent))};
  EXPECT_EQ(message(s->handle_action("output/samples_mode", {{"route", "midi"}})), "");
  EXPECT_EQ(stored_route(), "midi");
  EXPECT_EQ(player_->stops, 2);
}

// A device that does not lead reads, switches and stops, but starts
// nothing: the recorder app is neither started nor sent a play.
TEST_F(SampleActions, FollowerStartsNothing) {
  peer_->allowed = false;
  auto s = start();
  recorder_.answers = {Value{{"connected", true}, {"can_play", true}}};
  const auto mode = s->handle_action("output/samples_mode", {{"route", "usb"}});
  ASSERT_TRUE(mode.ok());
  EXPECT_EQ(ensured_, 0);
  EXPECT_EQ((*mode)["settings"]["can_start"], false);
  EXPECT_EQ((*mode)["settings"]["permission_error"], msg::not_sample_leader);
  EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(1)}})), msg::not_sample_leader);
  EXPECT_EQ(recorder_.count("play"), 0);
  EXPECT_EQ(message(s->handle_action("output/samples_stop", Value::object())), "");
  EXPECT_EQ(recorder_.count("stop"), 1);
}

// A play on "usb" starts the recorder app, waits until it can play, checks
// the song's sample again and sends the play once.
TEST_F(SampleActions, UsbPlayWaitsForReadiness) {
  auto s = start();
  recorder_.answers = {Value{{"connected", false}}, core::fail("even niet"),
                       Value{{"connected", true}, {"can_play", true}}, Value{{"playing", true}}};
  const auto reply = s->handle_action("output/samples_play", {{"song", song_id(1)}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(ensured_, 1);
  EXPECT_EQ(recorder_.count("status"), 3);
  ASSERT_EQ(recorder_.count("play"), 1);
  EXPECT_EQ(recorder_.commands[3], (Value{{"action", "play"}, {"folder", "DIVADI-Samples"}, {"file", intro_file}}));
  EXPECT_EQ((*reply)["recorder"], (Value{{"playing", true}}));
  EXPECT_EQ(now_ - std::chrono::steady_clock::time_point{}, std::chrono::milliseconds(300));
}

// How a play on "usb" ends when the recorder app is not ready, answers
// badly or the sample changed meanwhile; no case sends a play twice.
TEST_F(SampleActions, UsbPlayRefusals) {
  struct Case {
    const char* name;
    std::deque<core::Result<Value>> answers;
    std::string message;
    int plays;
  };
  const Value ready = {{"connected", true}, {"can_play", true}};
  const Case cases[] = {
      {"no reason",
       {Value{{"connected", true}, {"can_play", false}, {"error", ""}}},
       std::string(msg::usb_not_ready),
       0},
      {"its reason", {Value{{"connected", true}, {"error", "Geen stick"}}}, "Geen stick", 0},
      {"never connected", {Value{{"connected", false}}}, std::string(msg::mixer_unreachable), 0},
      {"reply from elsewhere",
       {ready, core::fail(std::string(msg::unexpected_reply))},
       std::string(msg::unexpected_reply),
       1},
      {"reply to another command",
       {ready, core::fail(std::string(msg::reply_of_other_command))},
       std::string(msg::reply_of_other_command),
       1},
      {"recorder refuses", {ready, core::fail("Sample niet op stick")}, "Sample niet op stick", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = start();
    recorder_ = FakeRecorder{};
    recorder_.answers = c.answers;
    now_ = {};
    EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(1)}})), c.message);
    EXPECT_EQ(recorder_.count("play"), c.plays);
    // Only the recorder app that never reaches the mixer is waited out.
    const auto waited = now_ - std::chrono::steady_clock::time_point{};
    if (c.message == msg::mixer_unreachable) {
      EXPECT_GE(waited, std::chrono::seconds(8));
      EXPECT_LT(waited, std::chrono::milliseconds(8'300));
    } else {
      EXPECT_EQ(waited, std::chrono::seconds(0));
    }
  }
}

// A sample that changed while the recorder app was made ready is not sent.
TEST_F(SampleActions, SampleChangedDuringStart) {
  auto s = start();
  recorder_.answers = {Value{{"connected", true}, {"can_play", true}}};
  std::function<core::Result<Value>(Value)> changing = [this](Value command) {
    library_->show.put(sampled_song(1, other_file));
    return recorder_(std::move(command));
  };
  ServiceParts parts{library_, peer_, nullptr, &library_->platform, [this] { return now_; }, {}};
  parts.recorder = changing;
  auto changed = OutputService::start(path("output.json"), std::move(parts));
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(message((*changed)->handle_action("output/samples_play", {{"song", song_id(1)}})), msg::sample_changed);
  EXPECT_EQ(recorder_.count("play"), 0);
}

// The requests every route refuses alike, before anything is sent.
TEST_F(SampleActions, RequestShapes) {
  auto s = start();
  for (const char* to : {"usb", "midi", "device"}) {
    route(to);
    EXPECT_EQ(message(s->handle_action("output/samples_stop", {{"now", true}})), msg::stop_request_invalid) << to;
    EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(1)}, {"x", 1}})),
              msg::sample_choice_invalid)
        << to;
    EXPECT_EQ(message(s->handle_action("output/samples_status", Value::array())), msg::sample_request_invalid) << to;
    EXPECT_EQ(message(s->handle_action("output/samples_unknown", Value::object())), msg::unknown_sample_action) << to;
  }
  route("usb");
  EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", 3}})), msg::song_id_missing);
  EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(2)}})),
            "Nummer is veranderd; kies het sample opnieuw");
  route("midi");
  EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(1)}})),
            "Kies X32-USB of Dit toestel als sample-afspeelroute");
  EXPECT_EQ(recorder_.count("play"), 0);
  EXPECT_EQ(ensured_, 0);
}

// A recorder app that cannot open the sample's folder by itself is told to
// update, as long as the song has a sample and no external sampler plays.
TEST_F(SampleActions, OldRecorderAppIsReported) {
  auto s = start();
  recorder_.answers = {Value{{"available", true}, {"can_play", true}}};
  const auto old = s->handle_action("output/samples_status", Value::object());
  ASSERT_TRUE(old.ok());
  EXPECT_EQ((*old)["recorder"], (Value{{"available", true}, {"can_play", false}, {"error", msg::update_recorder}}));
  recorder_.answers = {Value{{"available", true}, {"can_play", true}, {"folder_navigation", true}}};
  const auto current = s->handle_action("output/samples_status", Value::object());
  EXPECT_EQ((*current)["recorder"]["can_play"], true);
}

// The download wants exactly {"confirm": true}, answers with the settings
// and device audio on every route and never asks the recorder app.
TEST_F(SampleActions, Download) {
  auto s = start();
  for (const Value& body :
       {Value{{"confirm", "true"}}, Value{{"confirm", 1}}, Value::object(), Value{{"confirm", true}, {"x", 1}}})
    EXPECT_EQ(message(s->handle_action("output/samples_download", body)), msg::confirm_download) << body.dump();
  EXPECT_EQ(message(s->handle_action("output/samples_download", {{"confirm", true}})), msg::download_android_only);
  local_audio::install_audio_player(*s->audio(), player_);
  local_audio::install_sample_fetcher(*s->audio(), std::make_shared<testing::FakeFetcher>());
  const auto started = s->handle_action("output/samples_download", {{"confirm", true}});
  ASSERT_TRUE(started.ok()) << started.error().message;
  EXPECT_FALSE(started->contains("recorder"));
  EXPECT_TRUE(started->contains("device_audio"));
  EXPECT_TRUE(recorder_.commands.empty());
  // The run ends by itself (the fetcher has no files); wait for it before
  // the folder goes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->audio()->store.lock()->busy && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(s->audio()->store.lock()->error, "niet gevonden");
}

// Device audio plays the stored, intact sample with its label; a missing
// one leaves the saved set, and a busy player is not interrupted.
TEST_F(SampleActions, DevicePlay) {
  route("device");
  auto s = start(true);
  EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(1)}})), msg::sample_missing);
  EXPECT_TRUE(player_->plays.empty());

  std::filesystem::create_directories(path("samples"));
  write(path("samples/") + intro_file, clip_content(1));
  player_->status_reply = Value{{"available", true}, {"busy", true}};
  EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(1)}})), msg::stop_running_sample);
  player_->status_reply = Value{{"available", true}};
  ASSERT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(1)}})), "");
  ASSERT_EQ(player_->plays.size(), 1u);
  EXPECT_EQ(player_->plays[0], (std::pair<std::string, std::string>{path("samples/") + intro_file, "Intro"}));
  EXPECT_TRUE(recorder_.commands.empty());

  // A song whose sample device audio does not carry.
  library_->show.document.current = song_id(2);
  EXPECT_EQ(message(s->handle_action("output/samples_play", {{"song", song_id(2)}})), msg::unknown_sample);
}

// While the app sleeps every sample action gets the sleep message.
TEST_F(SampleActions, AsleepRefusesAll) {
  auto s = start();
  s->set_sleeping(true);
  EXPECT_EQ(message(s->handle_action("output/samples_status", Value::object())), msg::asleep);
  EXPECT_TRUE(recorder_.commands.empty());
}

}  // namespace
}  // namespace output

namespace output {
namespace {

// Falling asleep and the service's release both end a running download
// and stop device audio; waking leaves device audio alone.
TEST_F(SampleActions, SleepAndReleaseStopDeviceAudio) {
  auto s = start(true);
  const auto audio = s->audio();
  s->set_sleeping(true);
  EXPECT_EQ(audio->stop_generation.load(), 1u);
  EXPECT_EQ(player_->stops, 1);
  s->set_sleeping(false);
  EXPECT_EQ(player_->stops, 1);
  s.reset();
  EXPECT_EQ(audio->stop_generation.load(), 2u);
  EXPECT_EQ(player_->stops, 2);
}

// The status document shows the title link's status as the title thread
// publishes it, "starting" until its first cycle.
TEST_F(SampleActions, StatusDocumentShowsTheTitleLink) {
  ServiceParts parts{library_, peer_, nullptr, &library_->platform, [this] { return now_; }, false};
  parts.title_thread = true;
  auto s = *OutputService::start(path("output.json"), std::move(parts));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  Value local_song;
  do {
    local_song = (*s->status_document())["local_song"];
  } while (local_song["state"] == "starting" && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(local_song, (Value{{"connected", false}, {"enabled", true}, {"state", "test_disabled"}}));
}

}  // namespace
}  // namespace output
