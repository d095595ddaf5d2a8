/*
 * Runs up to two rounds through the one take method. First the digests cross, the dialer's
 * leading; if they differ the journals cross in the same order, and each side checks the received
 * journal against the digest announced for it before merging. Both own messages are prepared in
 * begin and stay fixed for the whole step.
 */
#include "peer/live/profile_journal_step.hpp"

#include "peer/library_calls.hpp"
#include "peer/member_profiles/frames.hpp"
#include "peer/member_profiles/local_store.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

namespace mp = member_profiles;

class ProfileJournalStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) override {
    PeerShared& band = run.context.parts.band;
    mp::Frame own;
    {
      // The entries are turned into a frame under the lock, which is released before the library
      // is asked for its facts and the journal is encoded.
      CORE_TRY(auto state, lock_band_state(band, run.context.link_generation));
      own = mp::journal_frame(state->profile_journal.entries);
    }
    CORE_TRY(const auto facts, library_facts(*band.library, band.inputs));
    CORE_TRY(own_text_, mp::encode_journal(own));
    own_digest_ = mp::write_digest_frame({mp::frame_protocol, facts.id, mp::journal_digest(own_text_)});
    if (run.context.initiator) out.push_back(own_digest_);
    return StepState::waiting;
  }

  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) override {
    // digest_ doubles as the round marker: it is empty until a differing digest has been accepted,
    // and from then on the next message is taken as a journal.
    if (!digest_) return take_digest(run, text, out);
    return take_journal(run, text, out);
  }

  Loss lost_send(const SessionRun&) const override { return Loss::ends_step; }
  Loss lost_receive(const SessionRun&) const override { return Loss::ends_step; }

 private:
  core::Result<StepState> take_digest(SessionRun& run, std::string_view text, Outbox& out) {
    auto digest = mp::read_digest_frame(text);
    if (!digest) return StepState::done;
    const bool dialled = run.context.initiator;
    // The answerer's digest is queued before the checks, since the dialer needs it to reach its
    // own verdict even when this side is done.
    if (!dialled) out.push_back(own_digest_);
    if (!mp::digest_frame_valid(*digest, run.peer_hello->id)) return core::fail(messages::journal_digest_invalid);
    if (digest->sha256 == mp::journal_digest(own_text_)) return StepState::done;
    digest_ = std::move(digest->sha256);
    // The dialer moves straight on to its journal; the answerer holds its own back until that has
    // arrived.
    if (dialled) out.push_back(own_text_);
    return StepState::waiting;
  }

  core::Result<StepState> take_journal(SessionRun& run, std::string_view text, Outbox& out) {
    auto frame = mp::read_frame(text);
    if (!frame) return StepState::done;
    if (!run.context.initiator) out.push_back(own_text_);
    // The digest is taken over the re-encoded frame, not the raw text, so it covers the entries as
    // they were read and compares with a digest made from encode_journal's output.
    CORE_TRY(const auto again, mp::encode_journal(*frame));
    if (mp::journal_digest(again) != *digest_) return core::fail(messages::journal_digest_mismatch);
    CORE_TRY(auto state, lock_band_state(run.context.parts.band, run.context.link_generation));
    // Merges into the journal as it stands now, not the copy from begin, which may have aged while
    // the messages travelled.
    CORE_CHECK(mp::merge_received(state->profile_journal, frame->protocol, std::move(frame->entries)));
    return StepState::done;
  }

  std::string own_text_;
  std::string own_digest_;             // the written digest frame
  std::optional<std::string> digest_;  // the peer's, once the digests differ
};

}  // namespace

std::unique_ptr<SessionStep> make_profile_journal_step() { return std::make_unique<ProfileJournalStep>(); }

}  // namespace peer
