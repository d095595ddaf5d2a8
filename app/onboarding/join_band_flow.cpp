/*
 * Takes one sign-in or member change from the request body to a stored identity in a single pass.
 * A Flow object lives for one run, and its fields are filled in a fixed order that later steps
 * rely on. The request and the device's own records are checked first, then the login is called,
 * then its reply is checked, and only after that does adopt() make the changes. The link's
 * fingerprint is taken early and compared again just before adopt(), so a link changed in between
 * stops the run. Both modes share this path and part where the code asks changing().
 */
#include "app/onboarding/join_band_flow.hpp"

#include "app/messages.hpp"
#include "app/onboarding/adoption.hpp"
#include "app/onboarding/cloud_fingerprint.hpp"
#include "app/onboarding/join_request.hpp"
#include "app/onboarding/member_file.hpp"
#include "app/onboarding/messages.hpp"
#include "browser-bridge/onboarding/pending_file.hpp"
#include "cloud/config.hpp"
#include "cloud/constants.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"
#include "network/suite/access_checks.hpp"
#include "network/suite/members.hpp"
#include "network/suite/store.hpp"

namespace app::onboarding {
namespace {

using network::suite::access_code_prefix;

// Counted in bytes, so a UTF-8 password with accented letters reaches the limit in fewer than 256
// characters.
constexpr std::size_t max_password_bytes = 256;
constexpr std::size_t max_manifest_bytes = 262'144;

// cloud.json as it stands when the flow starts, its token opened.
struct LinkSnapshot {
  Value value;  // null without a file
  std::optional<std::string> token;

  // Points into `value`, so it must not outlive the snapshot. Without a text origin it is null,
  // and origin_is_service() then answers false.
  [[nodiscard]] const std::string* origin() const { return core::json::text_member(value, "origin"); }
  [[nodiscard]] bool origin_is_service() const { return origin() != nullptr && *origin() == cloud::service_origin; }
};

// A missing file is a normal start and gives an empty snapshot. Other trouble, a token that does
// not open included, stops the flow, so an unreadable link is not taken for no link.
core::Result<LinkSnapshot> read_snapshot(const std::string& folder) {
  const auto read = core::files::read_limited(folder + "/cloud.json", max_cloud_file_bytes);
  using Outcome = core::files::LimitedRead::Outcome;
  if (read.outcome == Outcome::absent) return LinkSnapshot{nullptr, std::nullopt};
  if (read.outcome != Outcome::text) return core::fail(messages::online_access_unreadable);
  auto value = core::json::read(read.text, max_cloud_file_bytes);
  if (!value) return core::fail(messages::online_access_unreadable);
  LinkSnapshot snapshot{std::move(value).value(), std::nullopt};
  if (const std::string* stored = core::json::text_member(snapshot.value, "token")) {
    snapshot.token = stored_token(folder, *stored);
    if (!snapshot.token) return core::fail(messages::online_access_unreadable);
  }
  return snapshot;
}

// Keeps references to the services and the body, so both must outlive it; join_band_flow builds
// and runs it in one expression. Use a new object for each run, since the fields are not reset.
class Flow {
 public:
  Flow(OnboardingServices& services, const Value& body, FlowMode mode)
      : services_(services), body_(body), mode_(mode) {}

  core::Result<Value> run() {
    CORE_CHECK(check_request());
    CORE_CHECK(check_existing_user());
    CORE_TRY(facts_, device_facts(*services_.library));
    // The fingerprint is read before the snapshot on purpose: if another link is written between
    // the two reads, the later reading in check_links() no longer matches and the run stops.
    CORE_TRY(fingerprint_, read_cloud_file(folder()));
    CORE_TRY(snapshot_, read_snapshot(folder()));
    CORE_TRY(existing_, read_member_file(folder(), facts_.id));
    if (changing()) CORE_CHECK(check_identity_change());
    CORE_TRY(const Value reply, native_login());
    CORE_TRY(const network::Profile received, received_identity(reply));
    CORE_CHECK(check_links(reply));
    return adopt(received);
  }

 private:
  [[nodiscard]] const std::string& folder() const { return services_.data_folder; }
  [[nodiscard]] bool changing() const { return mode_ == FlowMode::identity_change; }

  core::Result<void> check_request() {
    auto member = known_member_name(member_or_null(body_, "member"));
    if (!member) return core::fail(messages::choose_name);
    member_ = std::move(*member);
    const std::string* password = core::json::text_member(body_, "password");
    if (password == nullptr || password->empty() || password->size() > max_password_bytes)
      return core::fail(messages::enter_password);
    return core::ok();
  }

  // A login never replaces another member's device.
  core::Result<void> check_existing_user() {
    // The member can be recorded in the suite profile and in the member file, and a login must
    // agree with both where they exist. A change skips the comparison, but a member file that is
    // not JSON stops it too.
    if (!changing()) {
      CORE_TRY(const auto stored, network::load_suite_profile(folder()));
      if (stored && stored->member != member_) return core::fail(messages::other_fixed_user);
    }
    const auto bytes = read_member_bytes(folder(), max_member_file_bytes);
    if (!bytes) return core::ok();
    const auto value = core::json::read(*bytes, max_member_file_bytes);
    if (!value) return core::fail(messages::member_unreadable_kept);
    const std::string* recorded = core::json::text_member(*value, "member");
    if (!changing() && recorded != nullptr && *recorded != member_) return core::fail(messages::other_fixed_user);
    return core::ok();
  }

  core::Result<void> check_identity_change() {
    auto expected = known_member_name(member_or_null(body_, "expected_member"));
    if (!expected) return core::fail(messages::current_name_missing);
    expected_ = std::move(*expected);
    // Only the JSON boolean true confirms; the text "true" or the number 1 is refused.
    if (member_or_null(body_, "confirm") != Value(true)) return core::fail(messages::confirm_names);
    // After this step existing_ is set or the change has failed, which the next line and the later
    // steps of a change rely on when they dereference it.
    if (!existing_) CORE_CHECK(identity_from_manifest());
    // The new name is accepted too, so a change that stopped after storing it can run again. When
    // changing A to B, a device recorded as A or B goes on and one recorded as C is refused.
    if (existing_->member != member_ && existing_->member != expected_) return core::fail(messages::name_changed);
    CORE_CHECK(services_.online.mixer(
        Value{{"op", "identity-check"}, {"input", {{"expected", expected_}, {"member", member_}}}}));
    return core::ok();
  }

  core::Result<void> identity_from_manifest() {
    const auto token = snapshot_.token ? check_access_token(*snapshot_.token) : std::nullopt;
    if (!token) return core::fail(messages::online_access_missing);
    if (!snapshot_.origin_is_service()) return core::fail(messages::access_other_origin);
    CORE_TRY(const Value manifest, services_.online.get_document("manifest", *token, max_manifest_bytes));
    CORE_TRY(existing_, network::check_manifest_device(manifest, facts_.id, expected_));
    // Tells store_identity() to save a fresh profile, since the old identity came from the service
    // and there is no local one to rename.
    from_manifest_ = true;
    return core::ok();
  }

  core::Result<Value> native_login() {
    Value request{{"password", body_.at("password")},
                  {"member", member_},
                  {"name", facts_.name.empty() ? member_ : facts_.name},
                  {"platform", join_platform},
                  {"version", app_version},
                  {"installation_id", facts_.id}};
    if (snapshot_.token) {
      // Keeps a token that belongs to another origin out of the login body.
      if (!snapshot_.origin_is_service()) return core::fail(messages::access_other_origin);
      request["existing_token"] = *snapshot_.token;
    }
    if (changing()) {
      request["change_member"] = true;
      // The name goes out as the body gave it, while the comparisons on this device use what
      // known_member_name() returned.
      request["expected_member"] = body_.at("expected_member");
    }
    return services_.online.run_action(folder(), "native-login", request);
  }

  core::Result<network::Profile> received_identity(const Value& reply) {
    network::Profile received;
    if (changing()) {
      CORE_TRY(received, network::check_received_access(*existing_, reply, member_, snapshot_.token));
    } else {
      // A login takes the identity from the reply and keeps the revision of an identity already
      // held, or starts at 0. The checks below decide whether the received texts will do.
      received = network::Profile{1,
                                  existing_ ? existing_->revision : 0,
                                  text_or_empty(reply, "namespace"),
                                  text_or_empty(reply, "member"),
                                  text_or_empty(reply, "installation_id"),
                                  text_or_empty(reply, "device_id")};
    }
    CORE_CHECK(network::validate_suite_profile(received));
    // The identity must name this installation and the chosen member, and a change must also keep
    // the device id it had.
    if (received.installation_id != facts_.id || received.member != member_ ||
        (changing() && received.device_id != existing_->device_id))
      return core::fail(messages::access_not_for_device);
    if (!changing()) {
      CORE_TRY(const auto stored, network::load_suite_profile(folder()));
      if (stored && !network::suite_identity_eq(received, *stored)) return core::fail(messages::band_identity_changed);
    }
    return received;
  }

  // Besides checking, this fills the band link, the access code and, for a login, the leader's
  // library, which adopt() and store_identity() use afterwards.
  core::Result<void> check_links(const Value& reply) {
    const Value pairing = member_or_null(reply, "pairing");
    band_ = cloud::Pairing{text_or_empty(pairing, "code"), text_or_empty(pairing, "leader")};
    CORE_CHECK(cloud::validate_band_link(band_));
    const auto current = services_.peer->network_action("peer/code", Value::object());
    // A failed lookup counts as no difference, so adopt() then leaves the restore step out.
    replace_band_code_ = current && band_code_differs(band_.code, *current);
    const std::string* code = core::json::text_member(reply, "code");
    if (code == nullptr) return core::fail(messages::access_missing);
    if (!code->starts_with(access_code_prefix)) return core::fail(messages::unknown_origin);
    // The code is the prefix followed by the token. A device that already has a token must get the
    // same one back, because adopt() will not connect it again.
    if (snapshot_.token && *code != std::string(access_code_prefix) + *snapshot_.token)
      return core::fail(messages::online_key_changed);
    code_ = *code;
    if (!changing()) {
      CORE_TRY(leader_library_, services_.online.leader_library(reply));
    }
    // Comes last so that the login and the library call above fall inside the span the fingerprint
    // guards.
    CORE_TRY(const std::string again, read_cloud_file(folder()));
    if (again != fingerprint_) return core::fail(messages::online_link_changed);
    return core::ok();
  }

  core::Result<Value> adopt(const network::Profile& received) {
    if (!changing() && replace_band_code_) CORE_CHECK(services_.peer->restore_band_link(band_.code, band_.leader));
    if (!changing()) CORE_CHECK(import_library(*services_.library, *leader_library_));
    // With a token in the snapshot there is nothing to connect: check_links() has shown that the
    // delivered code carries that same token.
    if (!core::json::text_member(snapshot_.value, "token")) {
      services_.cloud->set_hold(true);
      const auto connected = cloud_connect(*services_.cloud, code_, snapshot_.value);
      // Released before the result is looked at, so a failed connect does not leave the worker
      // held.
      services_.cloud->set_hold(false);
      CORE_CHECK(connected);
    }
    CORE_CHECK(store_identity(received));
    // Written after the identity is stored, so a run that fails earlier does not record a
    // completion.
    CORE_CHECK(browser_bridge::onboarding::save_pending(folder(), Value{{"complete", true}, {"member", member_}}));
    // Goes by the setting from before the flow. The result is dropped because the sign-in is
    // already stored by now.
    if (is_true(snapshot_.value, "enabled")) (void)services_.cloud->handle_action("cloud/refresh", Value::object());
    return Value{{"member", member_}, {"state", "complete"}, {"welcome", true}};
  }

  core::Result<void> store_identity(const network::Profile& received) {
    if (!changing()) {
      CORE_CHECK(services_.peer->join_band(band_.code, band_.leader));
      return network::save_suite_profile(folder(), received);
    }
    if (from_manifest_) {
      CORE_CHECK(network::save_suite_profile(folder(), received));
    } else if (!network::suite_identity_eq(*existing_, received)) {
      // Equal identities need no rename, which lets a repeated run pass straight on to the mixer
      // step.
      CORE_CHECK(network::rename_suite_member(folder(), *existing_, received));
    }
    CORE_CHECK(
        services_.online.mixer(Value{{"op", "identity-adopt"}, {"input", {{"profile", identity_record(received)}}}}));
    return core::ok();
  }

  OnboardingServices& services_;
  const Value& body_;
  const FlowMode mode_;
  std::string member_;
  std::string expected_;
  DeviceFacts facts_;
  std::string fingerprint_;
  LinkSnapshot snapshot_;
  // The identity held before this run, from the member file or, in a change without one, from the
  // manifest. It may be empty during a login.
  std::optional<network::Profile> existing_;
  bool from_manifest_ = false;
  cloud::Pairing band_;
  bool replace_band_code_ = false;
  std::string code_;
  // Set only for a login; adopt() dereferences it under the same condition.
  std::optional<core::sync::Store> leader_library_;
};

}  // namespace

core::Result<Value> join_band_flow(OnboardingServices& services, const Value& body, FlowMode mode) {
  return Flow(services, body, mode).run();
}

}  // namespace app::onboarding
