#include "app/webui/member_profile.hpp"

#include "app/messages.hpp"

namespace app::webui {
namespace {

bool is_personal_link(const SessionGrant& grant) {
  return grant.service == "setlist" && !grant.writable && !grant.member;
}

}  // namespace

core::Result<core::json::Value> member_profile(const SessionGrant& grant, const core::json::Value& request,
                                               const core::json::Value& body, const std::weak_ptr<CloudWorker>& cloud,
                                               const std::string& data_folder, MemberProfiles& profiles) {
  if (!is_personal_link(grant)) return core::fail(message::personal_link_only);
  const auto worker = cloud.lock();
  auto token = worker ? worker->access_token() : std::nullopt;
  if (!token) return core::fail(message::settings_stay_local);
  return profiles.handle_member_profile(data_folder, *token, true, grant.namespace_name, request, body);
}

}  // namespace app::webui
