#pragma once
// `support_api`: the front end's (and a sibling app's) one road to support:
// this device's diagnosis, and the diagnostics requests between band
// devices. Each request reads the suite profile again and, where the
// operation needs it, asks the mixer app again whether the user is an
// administrator; it keeps nothing between requests.

#include <memory>

#include "app/context.hpp"
#include "app/support/siblings.hpp"
#include "app/support/upload.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::support {

// Runs one support request: an object with `op` ("diagnose", "send",
// "pending", "remote", "remote_status", "answer") and only the members
// `send`, `device` and `request_id` besides. Without a context: "Zezododa
// is nog niet gereed"; the peer side's answers and messages come back
// unchanged. The asked device answers only through "answer".
// "send" uploads through `upload`, or without one through the cloud
// worker's token and the HTTPS client.
[[nodiscard]] core::Result<core::json::Value> dispatch(AppContext* context, const core::json::Value& input,
                                                       const AskSibling& ask = companion_diagnostics(),
                                                       const UploadServices* upload = nullptr);

}  // namespace app::support
