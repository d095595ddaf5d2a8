#pragma once
// The output service: the routes, the send journal, the output switch and
// what a cue needs between its preparation and its execution, behind one
// lock, with the flags that other threads read without it.
//
// Thread rule: every operation runs on its caller's thread (the blocking
// pool of the shell); the output lock serialises them. Lock order: the
// library lock before the output lock. The output lock is never held while
// the peer gate is asked, nor while the status document reads the library.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/following/preset_navigation.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/view/library_access.hpp"
#include "output/local_audio/local_audio.hpp"
#include "output/state/output_state.hpp"
#include "output/state/peer_gate.hpp"
#include "output/routes/route.hpp"
#include "output/rtpmidi/session_browser.hpp"
#include "output/samples/recorder_exchange.hpp"
#include "output/titles/title_ports.hpp"
#include "output/titles/title_thread.hpp"
#include "platform/mdns/browser.hpp"
#include "output/worker/activity_watch.hpp"
#include "platform/threads/guarded.hpp"
#include "platform/threads/owned_thread.hpp"

namespace output {

using BrowserFactory = std::function<std::unique_ptr<platform::mdns::MdnsBrowser>()>;
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

struct ServiceParts {
  std::shared_ptr<core::view::SharedLibrary> library;
  std::shared_ptr<PeerGate> peer;
  BrowserFactory browsers;             // makes the mDNS browser of session discovery
  core::text::PlatformInputs* inputs;  // job ids and the wall clock of the state view; must outlive the service
  SteadyClock now = [] { return std::chrono::steady_clock::now(); };
  bool worker = true;  // false in tests that look at queued jobs without sending them
  // The title thread, off unless asked for: tests that change the library
  // between actions would race it.
  bool title_thread = false;
  // Where the title thread sends; all off unless given.
  titles::TitlePorts title_ports{};
  // The device-audio catalogue; the built-in one unless given.
  std::optional<std::vector<local_audio::Clip>> catalogue;
  // The recorder app's sample commands; the real exchange unless given.
  samples::RecorderExchange recorder;
  // Makes sure the recorder app runs; nothing to do unless given.
  std::function<core::Result<void>()> ensure_recorder;
  // The sample actions' waits between asking the recorder app.
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
};

class OutputService : public std::enable_shared_from_this<OutputService> {
 public:
  // Reads output.json and the journal, recovers and saves the journal, and
  // installs the output-stop hook in the peer gate. A damaged file gives a
  // blocked service, not a failure; only the peer gate's refusal fails.
  [[nodiscard]] static core::Result<std::shared_ptr<OutputService>> start(std::string config_path, ServiceParts parts);

  // Ending the service stops device audio, then output: `stop`, `armed`
  // off, `generation` raised; then the worker and the title thread get
  // about 500 ms each to end.
  ~OutputService();
  OutputService(const OutputService&) = delete;
  OutputService& operator=(const OutputService&) = delete;

  // Every "output/" action; the status document or a user message.
  [[nodiscard]] core::Result<core::json::Value> handle_action(std::string_view path, const core::json::Value& body);
  // Switches output off and settles every open job so that none goes out.
  [[nodiscard]] core::Result<void> disarm();
  [[nodiscard]] core::Result<core::json::Value> status_document();
  // "song/select" and "song/step": the library's choice, then its cues.
  [[nodiscard]] core::Result<core::json::Value> on_song_selected(std::string_view path, const core::json::Value& body);
  // Falling asleep also ends a running sample download and stops device
  // audio; waking does nothing to device audio.
  void set_sleeping(bool asleep);
  // The app's own sleep question, once its activity record exists.
  void watch_activity(ActivityWatch::IsSuspended is_suspended) { activity_->install(std::move(is_suspended)); }

  [[nodiscard]] const OutputFlags& flags() const { return *flags_; }
  [[nodiscard]] const std::shared_ptr<local_audio::LocalAudio>& audio() const { return audio_; }

 private:
  OutputService(OutputState state, ServiceParts parts);
  using StateAccess = platform::Guarded<OutputState>::Access;

  [[nodiscard]] core::Result<StateAccess> lock_state();
  [[nodiscard]] core::Result<core::json::Value> show_gate(std::string_view path, const core::json::Value& body);
  [[nodiscard]] core::Result<core::json::Value> arm();
  [[nodiscard]] core::Result<core::json::Value> save_routes(const core::json::Value& body);
  [[nodiscard]] core::Result<core::json::Value> cancel(const core::json::Value& body);
  [[nodiscard]] core::Result<core::json::Value> discover();
  [[nodiscard]] core::Result<core::json::Value> native_status();
  [[nodiscard]] core::Result<core::json::Value> cue_action(std::string_view path, const core::json::Value& body);
  [[nodiscard]] core::Result<core::json::Value> prepare(core::view::LibraryAccess& library, const std::string& current,
                                                        const std::string& digest, const core::json::Value& body);
  [[nodiscard]] core::Result<core::json::Value> execute(const std::string& current, const std::string& digest,
                                                        const core::json::Value& body);
  [[nodiscard]] core::Result<void> plan_automatic_cues(core::view::LibraryAccess& library, const std::string& event_id);
  [[nodiscard]] core::Result<void> start_discovery(OutputState& state);
  [[nodiscard]] core::Result<core::json::Value> sample_action(std::string_view path, const core::json::Value& body);
  void stop_device_audio();
  [[nodiscard]] core::Result<void> start_worker();
  [[nodiscard]] core::Result<void> start_title_thread();

  std::shared_ptr<OutputFlags> flags_;
  std::shared_ptr<platform::Guarded<OutputState>> state_;
  ServiceParts parts_;
  std::shared_ptr<local_audio::LocalAudio> audio_;
  platform::Guarded<> sample_lock_;  // held by every sample action from its first step to its reply
  std::shared_ptr<recorder_song::TitleStatus> title_status_;
  std::shared_ptr<ActivityWatch> activity_ = std::make_shared<ActivityWatch>();
  std::optional<platform::OwnedThread> title_thread_;
  std::optional<platform::OwnedThread> worker_;
};

}  // namespace output
