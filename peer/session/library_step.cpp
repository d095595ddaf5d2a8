#include <optional>

#include "peer/session/opening_steps.hpp"
#include "peer/steps/library_exchange.hpp"
#include "platform/large_blocks.hpp"

namespace peer {
namespace {

// What reading, checking and taking in a package touches per byte of it
// that our own store does not hold (its revisions, their texts and facts,
// the library's save). Fresh memory faults page by page; a room is backed
// in one step, but below a megabyte that step costs more than it spares.
constexpr std::size_t room_per_new_byte = 8;
constexpr std::size_t least_room = 1 << 20;

std::size_t room_bytes(std::string_view text, const core::Result<core::sync::Store>& own) {
  const std::size_t held = own ? own->text_size() : 0;
  const std::size_t bytes = text.size() > held ? (text.size() - held) * room_per_new_byte : 0;
  return bytes < least_room ? 0 : bytes;
}

// Our own store spares the reading of what both hold; without it the
// reading only takes longer.
core::Result<void> take_package(SessionRun& run, std::string_view text) {
  CORE_TRY(auto one_at_a_time, lock_state(run.context.parts.band.package_lock));
  const auto own = export_library(run.context);
  std::optional<platform::LoadRoom> room;
  if (const std::size_t bytes = room_bytes(text, own); bytes > 0) room.emplace(bytes);
  CORE_TRY(core::sync::Store received, read_package(text, own ? &*own : nullptr));
  return import_library(run.context, std::move(received));
}

// Runs only when the greeting found the libraries apart; otherwise neither
// side sends a package.
class LibraryStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) override {
    if (run.equal) return StepState::done;
    if (!run.context.initiator) return StepState::waiting;
    CORE_TRY(core::sync::Store own, export_library(run.context));
    sent_stamp_ = own.stamp();
    out.push_back(package_message(run.context.parts.band, std::move(own)));
    sent_ = out.back();
    return StepState::waiting;
  }

  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) override {
    if (run.context.initiator && answers_own_package(run.context, text)) return StepState::done;
    CORE_CHECK(take_package(run, text));
    if (run.context.initiator) return StepState::done;
    CORE_TRY(core::sync::Store merged, export_library(run.context));
    out.push_back(package_message(run.context.parts.band, std::move(merged)));
    return StepState::done;
  }

 private:
  // An answerer that held nothing the dialer lacked answers with the
  // dialer's own package, byte for byte. While the dialer's store is still
  // the one it sent, reading and merging that answer would change nothing;
  // a store that moved meanwhile (an edit during the session) takes it in.
  bool answers_own_package(const SessionContext& context, std::string_view text) const {
    if (!sent_ || !sent_->same_text(text)) return false;
    const auto own = export_library(context);
    return own && own->stamp() == sent_stamp_;
  }

  std::optional<OutText> sent_;
  core::sync::Store::Stamp sent_stamp_;
};

}  // namespace

std::unique_ptr<SessionStep> make_library_step() { return std::make_unique<LibraryStep>(); }

}  // namespace peer
