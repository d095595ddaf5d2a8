/*
 * Carries one diagnostics exchange between the shared store and the session's texts. The first
 * half copies at most one request and one reply out of the store and encodes them once the lock is
 * released. The second half takes that same frame back, so that exactly the replies sent are
 * removed, and then merges what the peer sent.
 */
#include "peer/support/diagnosis_exchange.hpp"

#include "network/wire/typed.hpp"
#include "peer/support/diagnosis_frame.hpp"
#include "peer/support/store_rules.hpp"

namespace peer::support {

core::Result<DiagnosisOffer> offer_diagnostics(PeerShared& shared, std::uint64_t generation, std::string_view peer,
                                               Clock::time_point now) {
  DiagnosisOffer offer;
  {
    CORE_TRY(auto band, lock_band_state(shared, generation));
    DiagnosisStore& store = band->diagnostics;
    expire_diagnosis_requests(store, now);
    if (auto request = next_request_for_peer(store, peer, now)) offer.frame.requests.push_back(std::move(*request));
    if (auto reply = next_reply_for_peer(store, peer, now)) offer.frame.replies.push_back(std::move(*reply));
  }
  CORE_TRY(offer.text, check_frame(offer.frame));
  return offer;
}

core::Result<void> settle_diagnostics(PeerShared& shared, std::uint64_t generation, const Frame& sent,
                                      std::string_view received, std::string_view own, std::string_view peer,
                                      Clock::time_point now) {
  auto frame = network::wire::parse_record(received, read_frame);
  // Returning before the removal keeps the sent replies in the store, so a later session offers
  // them again while they are young enough.
  if (!frame) return core::ok();
  CORE_CHECK(check_frame(*frame));
  {
    CORE_TRY(auto band, lock_band_state(shared, generation));
    remove_delivered(band->diagnostics, sent.replies, peer);
  }
  CORE_TRY(auto band, lock_band_state(shared, generation));
  merge_diagnosis_message(band->diagnostics, *frame, own, peer, now);
  return core::ok();
}

}  // namespace peer::support
