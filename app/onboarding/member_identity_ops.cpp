/*
 * Answers local requests that name an operation in `op` and carry its arguments in `input`.
 * member_identity_ops takes the lock, then hands the work to local_identity, join_band_flow or
 * grant_for. The identity answer needs just the data folder, whereas the other operations depend
 * on running services.
 */
#include "app/onboarding/member_identity_ops.hpp"

#include "app/onboarding/adoption.hpp"
#include "app/onboarding/join_band_flow.hpp"
#include "app/onboarding/member_file.hpp"
#include "app/onboarding/messages.hpp"
#include "core/json/reader.hpp"
#include "network/suite/store.hpp"

namespace app::onboarding {
namespace {

// One byte below max_member_file_bytes: a member file of exactly 4,096 bytes can still become a
// profile in read_member_file, but local_identity answers null for it.
constexpr std::size_t max_identity_request_bytes = 4095;

core::Result<Value> grant_for(const OnboardingServices& services, const Value& input) {
  if (!services.bridge.running) return core::fail(messages::bridge_not_ready);
  const std::string* browser_id = core::json::text_member(input, "browser_id");
  if (browser_id == nullptr) return core::fail(messages::device_missing);
  const std::string* public_key = core::json::text_member(input, "public_key");
  if (public_key == nullptr) return core::fail(messages::key_missing);
  const std::string* name = core::json::text_member(input, "name");
  if (name == nullptr) return core::fail(messages::name_missing);
  return services.bridge.running->grant_browser_access(*browser_id, *public_key, *name);
}

}  // namespace

// Unlike read_member_file, this saves no profile and does not look at `applied`, so an unapplied
// record is returned as it stands. Such an answer need not hold a `revision`.
core::Result<Value> local_identity(const std::string& folder) {
  CORE_TRY(const auto profile, network::load_suite_profile(folder));
  if (profile) {
    return Value{
        {"applied", true}, {"id", profile->device_id}, {"member", profile->member}, {"revision", profile->revision}};
  }
  const auto bytes = read_member_bytes(folder, max_identity_request_bytes);
  if (!bytes) return Value(nullptr);
  auto value = core::json::read(*bytes, max_identity_request_bytes);
  if (!value) return core::fail(messages::identity_invalid);
  return std::move(value).value();
}

core::Result<Value> member_identity_ops(OnboardingServices services, AppActivity& activity, BandAccessLock& band_access,
                                        const Value& request) {
  // `held` is not used again, but its lifetime keeps the lock until the operation has returned.
  CORE_TRY(const BandAccess held, lock_band_access(activity, band_access, activity.epoch()));
  const std::string* op = core::json::text_member(request, "op");
  if (op == nullptr) return core::fail(messages::unknown_local_action);
  const Value input = member_or_null(request, "input");
  if (*op == "identity") return local_identity(services.data_folder);
  if (*op == "identity-change") {
    // The flow gets all three services, so one that is absent ends the request before the flow
    // starts.
    if (!services.library || !services.cloud || !services.peer) return core::fail(messages::app_closing);
    return join_band_flow(services, input, FlowMode::identity_change);
  }
  if (*op == "bridge") return grant_for(services, input);
  return core::fail(messages::unknown_local_action);
}

}  // namespace app::onboarding
