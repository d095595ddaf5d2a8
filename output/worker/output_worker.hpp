#pragma once
// The output worker: the one thread that sends queued cue jobs and keeps
// the RTP-MIDI sessions alive between them. Each cycle does one main thing:
// idles while the app sleeps (ending every session), or sends the first
// queued job and records how it ended, or services the open sessions.
//
// Thread rule: everything here runs on the worker thread ("divadi-output"),
// which alone owns the session table. It holds the output state only
// weakly and never holds the output lock while a job or a session runs.

#include <chrono>
#include <cstdint>
#include <memory>

#include "output/state/output_state.hpp"
#include "output/rtpmidi/udp_session.hpp"
#include "output/sending/send_job.hpp"
#include "output/worker/activity_watch.hpp"
#include "platform/threads/guarded.hpp"

namespace output {

inline constexpr auto worker_wait = std::chrono::milliseconds(25);
inline constexpr auto worker_sleep_wait = std::chrono::milliseconds(250);
inline constexpr std::string_view worker_thread_name = "divadi-output";

struct WorkerParts {
  SendParts send;
  std::shared_ptr<ActivityWatch> activity;
};

class OutputWorker {
 public:
  OutputWorker(std::shared_ptr<OutputFlags> flags, std::weak_ptr<platform::Guarded<OutputState>> state,
               WorkerParts parts);
  OutputWorker(const OutputWorker&) = delete;
  OutputWorker& operator=(const OutputWorker&) = delete;
  // Ends every session that is left.
  ~OutputWorker();

  // One cycle; none when the worker is to end (the service is gone or its
  // lock poisoned), else the wait before the next cycle.
  [[nodiscard]] std::optional<std::chrono::milliseconds> cycle();

  [[nodiscard]] rtpmidi::RtpMidiTable& sessions() { return sessions_; }

 private:
  void run_job(platform::Guarded<OutputState>& state, const journal::Job& job);
  void record_end(OutputState& state, const journal::Job& job, const core::Result<void>& result);
  void service_sessions();

  std::shared_ptr<OutputFlags> flags_;
  std::weak_ptr<platform::Guarded<OutputState>> state_;
  WorkerParts parts_;
  rtpmidi::RtpMidiTable sessions_;
  std::uint64_t last_generation_ = 0;
};

// The thread's body: cycles until `stop` is raised or the service is gone. A
// ring of the flags' bell ends the wait between two cycles early.
void run_worker(std::shared_ptr<OutputFlags> flags, std::weak_ptr<platform::Guarded<OutputState>> state,
                WorkerParts parts);

}  // namespace output
