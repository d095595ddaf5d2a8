/*
 * Routes a named onboarding action to its handler while holding the band-access lock.
 * dispatch_onboarding looks the name up in a fixed table and passes on the handler's result
 * unchanged. local_status is one of those handlers and combines the pending pairing, the cloud
 * status and the fixed user into one answer.
 */
#include "app/onboarding/onboarding_api.hpp"

#include <array>

#include "app/onboarding/adoption.hpp"
#include "app/onboarding/cloud_fingerprint.hpp"
#include "app/onboarding/host_operations.hpp"
#include "app/onboarding/join_band_flow.hpp"
#include "app/onboarding/join_poll.hpp"
#include "app/onboarding/join_request.hpp"
#include "app/onboarding/member_file.hpp"
#include "app/onboarding/messages.hpp"
#include "browser-bridge/onboarding/pending_file.hpp"

namespace app::onboarding {
namespace {

using Action = core::Result<Value> (*)(OnboardingServices&, const Value&);

struct Entry {
  std::string_view name;
  Action run;
};

// Captureless lambdas adapt handlers whose parameters differ from Action. The count must match the
// rows: a larger one would leave an entry with an empty name and a null `run`, which an empty
// action would match.
constexpr std::array<Entry, 6> actions{{
    {"poll", [](OnboardingServices& s, const Value&) { return poll_join(s); }},
    {"host", host_operation},
    {"login", [](OnboardingServices& s, const Value& body) { return join_band_flow(s, body, FlowMode::login); }},
    {"start", start_join},
    {"local-status", [](OnboardingServices& s, const Value&) { return local_status(s); }},
    {"identity-change",
     [](OnboardingServices& s, const Value& body) { return join_band_flow(s, body, FlowMode::identity_change); }},
}};

}  // namespace

core::Result<Value> local_status(OnboardingServices& services) {
  CORE_TRY(const Value pending, browser_bridge::onboarding::load_pending(services.data_folder));
  CORE_TRY(const Value status, services.cloud->status());
  CORE_TRY(const DeviceFacts facts, device_facts(*services.library));
  // Needs the installation id from facts, and may save a suite profile, so a status request can
  // write to disk.
  CORE_TRY(const auto user, read_member_file(services.data_folder, facts.id));
  const std::string* error = core::json::text_member(status, "error");
  // A revoked or expired link overrides the stored setting: with `configured` true and such an
  // error, both `configured` and `host_candidate` come out false.
  const bool lost = error != nullptr && link_revoked_or_expired(*error);
  return Value{{"configured", is_true(status, "configured") && !lost},
               {"host", false},
               {"host_candidate", !lost && services.cloud->access_token().has_value()},
               {"host_revision", member_or_null(status, "generation")},
               {"pending", member_or_null(pending, "id")},
               {"complete", member_or_null(pending, "complete")},
               {"member", user ? Value(user->member) : Value(nullptr)}};
}

core::Result<Value> dispatch_onboarding(OnboardingCall call) {
  // The lock uses the epoch carried in the call, not the current one, so time spent waiting in the
  // pool counts.
  CORE_TRY(const BandAccess held, lock_band_access(*call.activity, *call.band_access, call.epoch));
  for (const auto& entry : actions) {
    if (entry.name == call.action) return entry.run(call.services, call.body);
  }
  return core::fail(messages::unknown_action);
}

}  // namespace app::onboarding
