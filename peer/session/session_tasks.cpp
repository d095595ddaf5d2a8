/*
 * Runs one session per call and turns its outcome into shared state. Both bodies build a context,
 * hand it to session_hub with the socket, and pass a failure to record_failure. They return
 * nothing: the outcome shows in the band state, in the list of completed dials and in the running
 * count.
 */
#include "peer/session/session_tasks.hpp"

#include "network/wire/connect.hpp"
#include "peer/session/band_session.hpp"
#include "peer/steps/messages.hpp"

namespace peer {
namespace {

SessionContext context_of(const SessionHandles& handles, Config settings, std::uint64_t generation,
                          std::uint16_t own_port, bool initiator) {
  return SessionContext{
      SessionParts{*handles.band, *handles.library}, std::move(settings), generation, own_port, initiator, {}, {}};
}

// Taken plainly: a failure of a session whose service sleeps or stopped is
// still shown, but never one of an older band link.
void record_failure(PeerShared& band, std::uint64_t generation, const std::string& message, const Seed* dialed) {
  auto state = band.band.lock();
  // Saving the settings raises link_generation, so a session begun at generation 4 that fails once
  // the band stands at 5 leaves no error behind.
  if (state.poisoned() || state->link_generation != generation) return;
  state->error = message;
  if (dialed == nullptr) return;
  for (auto& [id, entry] : state->peers)
    if (entry.address == *dialed) entry.error = message;
}

core::Result<void> dial(DialTask& task) {
  auto socket = network::wire::connect_ipv4(task.peer_address.address, task.peer_address.port, dial_timeout,
                                                   task.own_address);
  if (!socket) return core::fail(std::string(messages::device_unreachable));
  // Only the settings are moved out of the task; dial_session still reads its address, generation
  // and handles afterwards.
  return session_hub(context_of(task.handles, std::move(task.settings), task.link_generation, task.own_port, true),
                     std::move(*socket));
}

}  // namespace

void dial_session(DialTask task) {
  const auto result = dial(task);
  if (!result) {
    record_failure(*task.handles.band, task.link_generation, result.error().message, &task.peer_address);
  } else if (task.completed) {
    auto completed = task.completed->lock();
    if (!completed.poisoned()) completed->push_back(task.peer_address);
  }
  // Lowered last, so that the session still counts as running while its outcome is being recorded.
  task.handles.running_sessions->fetch_sub(1);
}

void accept_session(AcceptTask task) {
  const auto result = session_hub(
      context_of(task.handles, std::move(task.settings), task.link_generation, task.own_port, task.initiator),
      std::move(task.socket));
  if (!result) record_failure(*task.handles.band, task.link_generation, result.error().message, nullptr);
  task.handles.running_sessions->fetch_sub(1);
}

}  // namespace peer
