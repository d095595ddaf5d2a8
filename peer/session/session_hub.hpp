#pragma once
// The session hub without I/O: the fixed, ordered table of session steps,
// run for one session over whatever carries its messages. An adapter sends
// every text of a `Progress` in order, then, while the hub waits, hands it
// the peer's next message.
//
// Thread rule: one hub per session thread.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "peer/live/agenda_step.hpp"
#include "peer/live/cue_ownership_step.hpp"
#include "peer/live/diagnostics_step.hpp"
#include "peer/live/peer_table_step.hpp"
#include "peer/live/profile_journal_step.hpp"
#include "peer/live/sample_source_step.hpp"
#include "peer/live/show_leadership.hpp"
#include "peer/live/soundcheck_step.hpp"
#include "peer/session/opening_steps.hpp"
#include "peer/steps/session_step.hpp"

namespace peer {

struct StepEntry {
  std::string_view name;
  std::unique_ptr<SessionStep> (*make)();
};

// Every session runs these in this order, the same on both sides.
inline constexpr std::array<StepEntry, 10> session_steps{{
    {"greeting", make_greeting_step},
    {"library", make_library_step},
    {"peer_table", make_peer_table_step},
    {"cue_ownership", make_cue_ownership_step},
    {"show_leadership", make_show_leadership_step},
    {"sample_source", make_sample_source_step},
    {"agenda", make_agenda_step},
    {"soundcheck", make_soundcheck_step},
    {"member_profiles", make_profile_journal_step},
    {"diagnostics", make_diagnostics_step},
}};

struct Progress {
  Outbox send;                  // to go out before anything else happens
  std::vector<Loss> send_loss;  // for each text of `send`: what its failure does
  bool finished = false;
  std::optional<std::string> failure;  // ends the session
};

class SessionHub {
 public:
  explicit SessionHub(SessionContext context, std::span<const StepEntry> steps = session_steps)
      : run_{std::move(context), std::nullopt, false}, steps_(steps) {}

  [[nodiscard]] Progress start();
  // The peer's next message; only while the last progress was neither
  // finished nor failed.
  [[nodiscard]] Progress receive(std::string_view text);
  // Text `index` of `progress` could not be sent, or the peer's next message
  // did not come: the session fails with `message`, or, where the step that
  // sent or waited takes it as its quiet end, it finishes with every later
  // step ended at once. Neither sends anything more.
  [[nodiscard]] Progress lost_send(const Progress& progress, std::size_t index, std::string message);
  [[nodiscard]] Progress lost_receive(std::string message);

  [[nodiscard]] const SessionRun& run() const { return run_; }
  // The name of the step that runs or ran last.
  [[nodiscard]] std::string_view step_name() const;

 private:
  Progress advance(Progress progress, core::Result<StepState> state);
  Progress lost(Loss loss, std::string message);

  SessionRun run_;
  std::span<const StepEntry> steps_;
  std::size_t at_ = 0;
  std::unique_ptr<SessionStep> current_;
};

}  // namespace peer
