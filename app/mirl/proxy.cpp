/*
 * A call goes from mirl_api through service_access to proxy_assistant_call, so a paused app or a
 * missing token ends it before a request is built.
 */
#include "app/mirl/proxy.hpp"

#include "app/mirl/messages.hpp"
#include "app/mirl/service_access.hpp"
#include "mirl/web/service_client.hpp"

namespace app::mirl {

using core::json::Value;

core::Result<Value> proxy_assistant_call(const CallJob& job) {
  auto answer = ::mirl::web::post_json(job.origin, job.token, job.method, job.path, job.body, std::nullopt);
  // The answer is moved out of the local result, so a large JSON reply is not copied on its way
  // back.
  if (answer) return std::move(*answer);
  if (const auto* message = core::json::text_member(answer.error(), "error")) return core::fail(*message);
  return core::fail(messages::not_reachable);
}

core::Result<Value> mirl_api(const std::shared_ptr<CloudWorker>& cloud, AppActivity& activity, std::string method,
                             std::string path, std::optional<Value> body) {
  CORE_TRY(auto access, service_access(cloud, activity));
  return proxy_assistant_call(
      {std::move(access.origin), std::move(access.token), std::move(method), std::move(path), std::move(body)});
}

}  // namespace app::mirl
