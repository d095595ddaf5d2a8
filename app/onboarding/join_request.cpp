/*
 * Opens a join and leaves behind the pairing record that poll_join reads later. It first makes
 * sure no working link exists, then sends a plain request or claims a scanned invitation. The
 * link's fingerprint and the library's digest are taken before that call and saved with the reply,
 * so the approval can tell whether either has changed since. When the reply holds a request code,
 * the caller also gets it as a picture with a verification code.
 */
#include "app/onboarding/join_request.hpp"

#include <sys/stat.h>

#include "app/messages.hpp"
#include "app/onboarding/adoption.hpp"
#include "app/onboarding/cloud_fingerprint.hpp"
#include "app/onboarding/discovery_slot.hpp"
#include "app/onboarding/messages.hpp"
#include "browser-bridge/onboarding/invitation.hpp"
#include "browser-bridge/onboarding/pending_file.hpp"
#include "browser-bridge/onboarding/qr_svg.hpp"
#include "cloud/constants.hpp"
#include "core/crypto/sha256.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"

namespace app::onboarding {
namespace {

// A device whose stored token the service still accepts needs no join;
// one whose token it refuses (401) may join anew.
core::Result<void> check_existing_link(OnboardingServices& services) {
  const std::string path = services.data_folder + "/cloud.json";
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return core::ok();
  const auto read = core::files::read_limited(path, max_cloud_file_bytes);
  using Outcome = core::files::LimitedRead::Outcome;
  // From here on a file exists, so one that is too large, unreadable or not JSON stops the join
  // and does not count as no link.
  if (read.outcome == Outcome::too_large) return core::fail(messages::existing_link_invalid);
  if (read.outcome != Outcome::text) return core::fail(messages::existing_link_unreadable);
  const auto value = core::json::read(read.text, max_cloud_file_bytes);
  if (!value) return core::fail(messages::existing_link_invalid);
  const std::string* stored = core::json::text_member(*value, "token");
  if (stored == nullptr) return core::ok();
  const auto token = stored_token(services.data_folder, *stored);
  if (!token) return core::fail(messages::existing_link_invalid);
  const std::string* origin = core::json::text_member(*value, "origin");
  // Checked before the status call, so a token held for another origin is not sent to the service.
  if (origin == nullptr || *origin != cloud::service_origin) return core::fail(messages::existing_link_other_origin);
  CORE_TRY(const auto status, services.online.manifest_status(*token));
  if (!status) return core::fail(messages::cannot_check_link);
  // A status of 204 means the device is linked and needs no join, 401 lets it go on, and 503
  // settles nothing, so it stops the join.
  if (*status >= 200 && *status <= 299) return core::fail(messages::already_linked);
  if (*status != 401) return core::fail(messages::link_check_failed);
  return core::ok();
}

// The request code as a QR picture and its verification code, announced
// on the LAN when discovery runs.
core::Result<void> add_request_picture(OnboardingServices& services, const Value& pending, const std::string& name,
                                       Value& reply) {
  // The caller has made sure `request` is a text; get would throw on another type.
  const std::string request = pending["request"].get<std::string>();
  CORE_TRY(reply["qr"],
           browser_bridge::onboarding::invitation_qr_svg(std::string(core::maker_origin) + "/k#toestel=" + request));
  // A poll is prepared for this request only to obtain the public key from which the verification
  // code is made.
  CORE_TRY(const Value prepared,
           services.online.prepare_action(services.data_folder, "poll", Value{{"id", member_or_null(pending, "id")}}));
  const std::string verification = verification_code(text_or_empty(prepared, "public_key"));
  reply["verification"] = verification;
  const Value& expires = pending.contains("expires_at") ? pending["expires_at"] : Value(nullptr);
  // An expiry that is missing, negative or fractional is announced as 0.
  const std::uint64_t expiry =
      core::json::number_kind(expires) == core::json::NumberKind::unsigned_integer ? expires.get<std::uint64_t>() : 0;
  // The result of the announcement is dropped, so the join goes on with the picture alone if it
  // fails.
  with_discovery(services, true,
                 [&](Discovery& discovery) { (void)discovery.advertise_request(request, name, verification, expiry); });
  return core::ok();
}

}  // namespace

// Keeps 8 of the 64 hex characters, 32 of the hash's 256 bits, short enough for people to compare
// by eye.
std::string verification_code(std::string_view public_key) { return core::crypto::sha256_hex(public_key).substr(0, 8); }

core::Result<Value> start_join(OnboardingServices& services, const Value& body) {
  CORE_CHECK(check_existing_link(services));
  CORE_TRY(const DeviceFacts facts, device_facts(*services.library));
  const std::string name = facts.name.empty() ? std::string(messages::new_device_name) : facts.name;
  Value request{{"service", "native"}, {"version", app_version}, {"name", name}, {"platform", join_platform}};
  std::string_view action = "request";
  if (const std::string* url = core::json::text_member(body, "url")) {
    CORE_TRY(const auto scanned, browser_bridge::onboarding::parse_invitation(*url));
    // Another kind of code is refused here and not quietly turned into a plain request.
    if (scanned.kind != "uitnodiging") return core::fail(messages::scan_personal_qr);
    request["invitation"] = scanned.code;
    action = "claim";
  }
  CORE_TRY(const std::string fingerprint, read_cloud_file(services.data_folder));
  // Read again right before the call, because check_link_and_library later demands exactly this
  // digest unless the library was replaced.
  CORE_TRY(const DeviceFacts before, device_facts(*services.library));
  CORE_TRY(Value pending, services.online.run_action(services.data_folder, action, request));
  if (!pending.is_object() && !pending.is_null()) return core::fail(messages::reply_not_object);
  // How far the join got is this device's own record: a reply that claimed
  // the approval carried out, or the join complete, would skip every check
  // of the approval.
  if (pending.is_object())
    for (const char* own : {"applied", "complete", "member"}) pending.erase(own);
  // Written over whatever the reply held under these names, so the approval is compared with
  // values this device took itself.
  pending["cloud_fingerprint"] = fingerprint;
  pending["original_revision"] = before.digest;
  // Saved before the picture is made, so a failure there does not lose the request the service
  // already has.
  CORE_CHECK(browser_bridge::onboarding::save_pending(services.data_folder, pending));
  Value reply{{"id", member_or_null(pending, "id")},
              {"state", member_or_null(pending, "state")},
              {"expires_at", member_or_null(pending, "expires_at")}};
  if (core::json::text_member(pending, "request") != nullptr)
    CORE_CHECK(add_request_picture(services, pending, name, reply));
  return reply;
}

}  // namespace app::onboarding
