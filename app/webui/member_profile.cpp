/*
 * Gates a session's profile request in two steps, the grant and then the device's token, before
 * the endpoint is called.
 */
#include "app/webui/member_profile.hpp"

#include "app/messages.hpp"

namespace app::webui {
namespace {

bool is_personal_link(const SessionGrant& grant) {
  return grant.service == "setlist" && !grant.writable && !grant.member;
}

}  // namespace

core::Result<core::json::Value> member_profile(const SessionGrant& grant,
                                               const browser_bridge::server::ProfileRequest& request,
                                               const std::weak_ptr<CloudWorker>& cloud, const std::string& data_folder,
                                               const member_profile::Endpoint& endpoint) {
  // Checked before the worker is locked, so a wrong link never causes a token to be fetched.
  if (!is_personal_link(grant)) return core::fail(message::personal_link_only);
  const auto worker = cloud.lock();
  // A worker that is gone and a missing token end in the same refusal.
  auto token = worker ? worker->access_token() : std::nullopt;
  if (!token) return core::fail(message::settings_stay_local);
  return endpoint(data_folder, *token, "", grant.namespace_name, request.ticket, request.request);
}

}  // namespace app::webui
