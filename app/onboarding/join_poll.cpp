/*
 * Brings a pending join from the service's answer to a welcomed device. poll_join loads the
 * pairing record and hands it by reference through the steps, so finish_join saves it with what
 * they added. An approval is handled in two phases: apply_approval, skipped when the record says
 * `applied`, and finish_join, which runs on each approved poll until the record says `complete`.
 * The first phase does its checks before it holds the cloud worker and hands over to the routes
 * that make the changes. The second stores the identity, reports to the service and only then
 * marks the pairing complete.
 */
#include "app/onboarding/join_poll.hpp"

#include <sys/stat.h>

#include "app/messages.hpp"
#include "app/onboarding/adoption.hpp"
#include "app/onboarding/approved_join.hpp"
#include "app/onboarding/cloud_fingerprint.hpp"
#include "app/onboarding/discovery_slot.hpp"
#include "app/onboarding/member_file.hpp"
#include "app/onboarding/messages.hpp"
#include "browser-bridge/onboarding/pending_file.hpp"
#include "cloud/config.hpp"
#include "cloud/constants.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"
#include "network/suite/members.hpp"
#include "network/suite/profile.hpp"
#include "network/suite/store.hpp"

namespace app::onboarding {
namespace {

using network::suite::access_code_prefix;

// Takes a Value, not a text, because a completed record may lack the member, which then goes out
// as null.
Value welcome(const Value& member) { return Value{{"state", "complete"}, {"member", member}, {"welcome", true}}; }

// The fixed user this device already has must be the delivered one.
core::Result<void> check_fixed_user(const std::string& folder, const std::string& member, const std::string& id) {
  // Without a profile the member file is still looked at, since it can name a fixed user by
  // itself.
  CORE_TRY(const auto profile, network::load_suite_profile(folder));
  if (profile && profile_differs(member, id, *profile)) return core::fail(messages::has_band_identity);
  const auto bytes = read_member_bytes(folder, max_member_file_bytes);
  if (!bytes) return core::ok();
  const auto value = core::json::read(*bytes, max_member_file_bytes);
  if (!value) return core::fail(messages::member_unreadable_kept);
  const std::string* recorded = core::json::text_member(*value, "member");
  // A member file without a text `member` names nobody and does not stop the join.
  if (recorded != nullptr && *recorded != member) return core::fail(messages::other_fixed_user);
  return core::ok();
}

// `cloud.json`'s value as it was before the approval; null without a file.
core::Result<Value> earlier_link(const std::string& folder) {
  // The fingerprint covers only origin and token, so the steps that carry out the approval are
  // given the whole earlier value as well.
  const auto read = core::files::read_limited(folder + "/cloud.json", max_cloud_file_bytes);
  using Outcome = core::files::LimitedRead::Outcome;
  if (read.outcome == Outcome::absent) return Value(nullptr);
  if (read.outcome != Outcome::text) return core::fail(messages::earlier_link_unreadable);
  auto value = core::json::read(read.text, max_cloud_file_bytes);
  if (!value) return core::fail(messages::earlier_link_unreadable);
  return std::move(value).value();
}

// The delivered link against the one held, and the library against the
// digest the request was made with.
core::Result<void> check_link_and_library(OnboardingServices& services, const Value& pending,
                                          const std::string& current, const std::string& delivered) {
  // read_cloud_file gives this same text when there is no file, so comparing with it asks whether
  // an origin or a token is held at all.
  const std::string empty = link_fingerprint(nullptr, nullptr);
  if (current != empty && current != delivered) return core::fail(messages::has_online_access);
  const std::string* recorded = core::json::text_member(pending, "cloud_fingerprint");
  const bool transition = is_true(pending, "cloud_transition") && is_true(pending, "replaced") && current == empty;
  // Past the check above, the link held is either none or the delivered one. The delivered one
  // passes, as on a run after the link was already stored. None passes if none was recorded when
  // the join began, or if the record marks both a replacement and a link transition. With link A
  // recorded, B delivered and nothing held now, the join goes on only with both marks set.
  if (current != delivered && !transition && (recorded == nullptr || *recorded != current))
    return core::fail(messages::link_changed_meanwhile);
  CORE_TRY(const DeviceFacts facts, device_facts(*services.library));
  // A replaced library is measured against the digest recorded for the replacement, any other
  // against the one from the start of the join. A digest missing from the record refuses the join
  // just as a different one does.
  if (is_true(pending, "replaced")) {
    const std::string* expected = core::json::text_member(pending, "replacement_revision");
    if (expected == nullptr || *expected != facts.digest) return core::fail(messages::library_changed_after_break);
  } else {
    const std::string* expected = core::json::text_member(pending, "original_revision");
    if (expected == nullptr || *expected != facts.digest) return core::fail(messages::library_changed_since_request);
  }
  return core::ok();
}

struct BandLink {
  std::string code;
  std::string leader;
};

core::Result<BandLink> delivered_band_link(PeerService& peer, const Value& delivery) {
  // This is a copy, and the pointers below reach into it, so the result carries its own texts.
  const Value pairing = member_or_null(delivery, "pairing");
  const std::string* code = core::json::text_member(pairing, "code");
  if (code == nullptr) return core::fail(messages::band_link_missing);
  const std::string* leader = core::json::text_member(pairing, "leader");
  if (leader == nullptr) return core::fail(messages::leader_missing);
  CORE_CHECK(cloud::validate_band_link(cloud::Pairing{*code, *leader}));
  // A device without a band code yet may join any band.
  const auto current = peer.network_action("peer/code", Value::object());
  // A failed lookup does not stop the join; only an answer with a different code does.
  if (current && band_code_differs(*code, *current)) return core::fail(messages::other_band_link);
  return BandLink{*code, *leader};
}

// The band identity that completing the join stores.
network::Profile band_identity(const DeviceFacts& facts, const std::string& member, const std::string& id) {
  // The revision starts at 0. The installation id is this device's own, and `id`, the id of the
  // join request, becomes the device id.
  return network::Profile{1, 0, std::string(network::suite::profile_namespace), member, facts.id, id};
}

// Checks the approval, then carries it out with the cloud worker held.
core::Result<void> apply_approval(OnboardingServices& services, const Value& delivery, const std::string& member,
                                  const std::string& id, Value& pending) {
  // An identity the suite profile would refuse must stop the join before it
  // imports, links or records anything: once applied, no poll could finish.
  CORE_TRY(const DeviceFacts facts, device_facts(*services.library));
  CORE_CHECK(network::validate_suite_profile(band_identity(facts, member, id)));
  CORE_TRY(const auto leader_library, services.online.leader_library(delivery));
  const std::string* code = core::json::text_member(delivery, "code");
  if (code == nullptr) return core::fail(messages::code_missing);
  if (code->size() < access_code_prefix.size() || !code->starts_with(access_code_prefix))
    return core::fail(messages::code_invalid);
  // Built from the service's origin and the code without its prefix, the same two values
  // read_cloud_file takes from the file, so the two fingerprints can be compared directly.
  const std::string delivered =
      link_fingerprint(std::string(cloud::service_origin), code->substr(access_code_prefix.size()));
  CORE_TRY(const std::string current, read_cloud_file(services.data_folder));
  CORE_CHECK(check_link_and_library(services, pending, current, delivered));
  CORE_TRY(const BandLink band, delivered_band_link(*services.peer, delivery));
  // Must be read before the routes below run, since it has to show the link as it was before the
  // approval.
  CORE_TRY(const Value earlier, earlier_link(services.data_folder));
  // The hold starts after the last check that can return early. Keep returns out of the lines up
  // to the release, or the worker stays held; the result is therefore handed back only afterwards.
  services.cloud->set_hold(true);
  const auto applied = cloud_and_sync_routes(
      services, {leader_library, current, delivered, *code, earlier, band.code, band.leader, id, member, pending});
  services.cloud->set_hold(false);
  return applied;
}

// The band identity, the service told, the pairing complete and no longer
// announced on the LAN.
core::Result<void> finish_join(OnboardingServices& services, const std::string& member, const std::string& id,
                               Value& pending) {
  CORE_TRY(const DeviceFacts facts, device_facts(*services.library));
  CORE_CHECK(network::save_suite_profile(services.data_folder, band_identity(facts, member, id)));
  // Read again after the profile is saved, so the digest reported is the library's at this moment
  // and not one from before.
  CORE_TRY(const DeviceFacts after, device_facts(*services.library));
  CORE_CHECK(services.online.run_action(
      services.data_folder, "complete",
      Value{{"id", id}, {"cleaned", true}, {"revision", after.digest}, {"version", app_version}}));
  // Set only once the service has taken the report. If that call fails, the saved record stays
  // open and the next poll asks the service again.
  pending["complete"] = true;
  CORE_CHECK(browser_bridge::onboarding::save_pending(services.data_folder, pending));
  // `start` is false because a discovery should not be started only to be stopped.
  with_discovery(services, false, [](Discovery& discovery) { discovery.stop(); });
  return core::ok();
}

core::Result<Value> complete_join(OnboardingServices& services, const Value& delivery, const std::string& id,
                                  Value& pending) {
  const std::string* delivered_member = core::json::text_member(delivery, "member");
  if (delivered_member == nullptr) return core::fail(messages::member_missing);
  const std::string member = *delivered_member;
  CORE_CHECK(check_fixed_user(services.data_folder, member, id));
  if (!is_true(pending, "applied")) CORE_CHECK(apply_approval(services, delivery, member, id, pending));
  CORE_CHECK(finish_join(services, member, id, pending));
  return welcome(member);
}

}  // namespace

core::Result<Value> poll_join(OnboardingServices& services) {
  CORE_TRY(Value pending, browser_bridge::onboarding::load_pending(services.data_folder));
  const std::string* pending_id = core::json::text_member(pending, "id");
  if (pending_id == nullptr) return core::fail(messages::start_first);
  // Copied because the pointer reaches into `pending`, which later steps change.
  const std::string id = *pending_id;
  if (is_true(pending, "complete")) return welcome(member_or_null(pending, "member"));
  CORE_TRY(const Value reply, services.online.run_action(services.data_folder, "poll", Value{{"id", id}}));
  const std::string* state = core::json::text_member(reply, "state");
  // A reply without a state counts as not approved and is passed on with null in its place.
  if (state == nullptr || *state != "approved")
    return Value{{"id", id}, {"state", member_or_null(reply, "state")}, {"member", member_or_null(reply, "member")}};
  return complete_join(services, member_or_null(reply, "delivery"), id, pending);
}

}  // namespace app::onboarding
