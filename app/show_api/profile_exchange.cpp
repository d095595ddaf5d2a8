/*
 * Both exchanges work in the same steps: under a permit they check the epoch and load the stored
 * profile, then they make the exchange for that identity, and at the end they check the epoch and
 * the profile again before they give the answer out. The LAN exchange keeps its permit while the
 * peer service works; the online one lets it go before the request.
 */
#include "app/show_api/profile_exchange.hpp"

#include <string>

#include "app/messages.hpp"
#include "network/suite/store.hpp"

namespace app {
namespace {

using core::json::Value;

constexpr std::string_view lan_protocol = "divadi-member-profile-lan-1";

// A missing member or one that is not a string counts as different.
bool text_equals(const Value& object, const char* name, std::string_view expected) {
  const auto member = object.find(name);
  return member != object.end() && member->is_string() && member->get_ref<const std::string&>() == expected;
}

// The stored profile, or `none_stored` when there is none.
core::Result<network::Profile> stored_profile(const AppContext& context, std::string_view none_stored) {
  // A failed load keeps its own message; the caller's text is used only when the load worked and
  // found no profile.
  CORE_TRY(auto profile, network::load_suite_profile(context.data_folder));
  if (!profile) return core::fail(std::string(none_stored));
  return std::move(*profile);
}

}  // namespace

core::Result<Value> lan_profile_exchange(AppContext& context, const std::optional<Value>& body, std::uint64_t epoch) {
  const Value request = body && !body->is_null() ? *body : Value::object();
  // The body must hold exactly one member: {"snapshot": null} passes, {} and {"snapshot": null,
  // "x": 1} are refused.
  if (!request.is_object() || request.size() != 1 || !request.contains("snapshot"))
    return core::fail(message::profile_exchange_invalid);
  const Value snapshot = request["snapshot"];
  if (!snapshot.is_null() && !snapshot.is_object()) return core::fail(message::profile_snapshot_invalid);

  // Declared outside the block so that it outlives the permit, which must end before the check
  // below takes a new one.
  core::Result<Value> answer = Value();
  network::Profile profile;
  {
    CORE_TRY(const auto permit, context.activity->check_activity_epoch(epoch));
    CORE_TRY(profile, stored_profile(context, message::choose_personal_member_first));
    // A null snapshot has no identity to compare and goes to the peer service as no snapshot.
    if (snapshot.is_object() && (!text_equals(snapshot, "protocol", lan_protocol) ||
                                 !text_equals(snapshot, "namespace", profile.namespace_name) ||
                                 !text_equals(snapshot, "member", profile.member)))
      return core::fail(message::snapshot_of_other_member);
    answer = context.peer->profile_exchange(profile.namespace_name, profile.member,
                                            snapshot.is_null() ? std::nullopt : std::optional<Value>(snapshot));
  }
  if (!answer) return answer;
  CORE_TRY(const auto permit, context.activity->check_activity_epoch(epoch));
  CORE_TRY(const auto now, network::load_suite_profile(context.data_folder));
  if (!now || !network::suite_identity_eq(*now, profile)) return core::fail(message::member_changed_answer_ignored);
  return answer;
}

core::Result<Value> cloud_profile_request(AppContext& context, const std::optional<Value>& body, std::uint64_t epoch) {
  const Value request = body && !body->is_null() ? *body : Value::object();
  network::Profile profile;
  std::optional<std::string> token;
  {
    // The block ends this permit before the request, so a slow reply does not hold up other
    // commands.
    CORE_TRY(const auto permit, context.activity->check_activity_epoch(epoch));
    CORE_TRY(profile, stored_profile(context, message::choose_existing_member_first));
    token = context.cloud->access_token();
    if (!token) return core::fail(message::profile_sync_stays_local);
  }
  CORE_TRY(auto answer, context.member_profiles(context.data_folder, *token, profile.member, profile.namespace_name,
                                                std::nullopt, request));
  CORE_TRY(const auto permit, context.activity->check_activity_epoch(epoch));
  CORE_TRY(const auto now, network::load_suite_profile(context.data_folder));
  if (!now) return core::fail(message::band_identity_changed);
  // The token is compared as an optional, so a link that was removed meanwhile differs just as a
  // new one does.
  if (!network::suite_identity_eq(*now, profile) || context.cloud->access_token() != token)
    return core::fail(message::user_or_link_changed);
  return answer;
}

}  // namespace app
