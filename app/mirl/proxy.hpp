#pragma once
// `mirl_api`: the app's own front end's other calls to the assistant
// service (conversations, memory, usage, evening, diagnostics, the help and
// agenda steps), one request each, with the device token added here.
//
// Only the desktop's list of method and path pairs goes out; any other
// pair is "Deze Mirl-aanvraag is niet toegestaan" and nothing is sent. The
// reply is the service's JSON answer, or the user message of the error
// value (`error` when it is a text, else "Mirl niet bereikbaar"). Nothing
// is retried or kept.
//
// Threads: blocks its (pool) thread for the request.

#include <memory>
#include <optional>
#include <string>

#include "app/activity/activity.hpp"
#include "app/services/cloud_worker.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::mirl {

struct CallJob {
  std::string origin;
  std::string token;
  std::string method;
  std::string path;
  std::optional<core::json::Value> body;  // none for no body and for null
};

[[nodiscard]] core::Result<core::json::Value> proxy_assistant_call(const CallJob& job);

[[nodiscard]] core::Result<core::json::Value> mirl_api(const std::shared_ptr<CloudWorker>& cloud, AppActivity& activity,
                                                       std::string method, std::string path,
                                                       std::optional<core::json::Value> body);

}  // namespace app::mirl
