#pragma once
// The profile snapshot exchange of a personal setlist link (a read-only
// "setlist" grant without member) that signed in locally with a ticket: the
// browser's member-profile journal is exchanged with the band's for the
// member bound to that link. The member is not in the ticket; the link is
// bound to it through the member-profile cache, filled by the first profile
// read for the link (made here when the cache has none yet).
//
// Only a ticket this program's bridge verified is taken. Runs on a blocking
// pool; may block on the web service for the one profile read.

#include <memory>
#include <optional>
#include <string>

#include "app/member_profile/endpoint.hpp"
#include "app/services/cloud_worker.hpp"
#include "app/services/peer_service.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::bridge_routes {

struct SnapshotServices {
  std::string data_folder;
  std::weak_ptr<CloudWorker> cloud;
  std::weak_ptr<PeerService> peer;
  member_profile::Endpoint profiles;
};

struct ProfileIdentity {
  std::string namespace_name;
  std::string member;
};

// The namespace of the ticket and the roster member its link has used, as
// the member-profile cache holds it under the ticket's profile key.
[[nodiscard]] core::Result<ProfileIdentity> local_profile_identity(const std::string& data_folder,
                                                                   const std::string& token,
                                                                   const browser_bridge::server::LocalAccess& ticket);

[[nodiscard]] core::Result<core::json::Value> profile_snapshot(const SnapshotServices& services,
                                                               const browser_bridge::server::Claims& claims,
                                                               const member_profile::Ticket& ticket,
                                                               const core::json::Value& body);

}  // namespace app::bridge_routes
