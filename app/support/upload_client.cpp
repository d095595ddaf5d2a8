/*
 * Supplies the real token source and HTTPS POST behind `UploadServices`. It reports how the
 * transfer ended and leaves judging the status and body to `upload_diagnosis`.
 */
#include "app/support/upload.hpp"

#include "core/maker_origin.hpp"
#include "network/gateway/http_client.hpp"
#include "network/https/client.hpp"

namespace app::support {
namespace {

using network::https::ErrorKind;
using namespace std::chrono_literals;

constexpr std::string_view diagnostics_path = "/api/bandapp/v1/assistant/diagnostics";

UploadAnswer post_diagnosis(const std::string& token, const std::string& body) {
  network::https::ClientSettings settings = network::gateway::http_client({}, /*mirl=*/false, /*direct_only=*/false);
  // Set after the gateway has filled in its settings, so these limits replace whatever it chose.
  settings.timeouts = {.connect = 8000ms, .total = 30000ms, .idle = 0s};
  settings.reply_limit = upload_answer_limit;
  const network::https::Request post{
      .method = "POST",
      .url = std::string(core::maker_origin) + std::string(diagnostics_path),
      .headers = {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}},
      .body = body,
  };
  auto answer = network::https::send(settings, post);
  if (answer.ok()) return {UploadAnswer::Outcome::answered, answer->status, std::move(answer->body)};
  // A setup error means the client could not start; other errors leave open whether the service
  // received the document.
  return {answer.error().kind == ErrorKind::setup ? UploadAnswer::Outcome::no_client : UploadAnswer::Outcome::no_answer,
          0,
          {}};
}

}  // namespace

UploadServices service_upload(AppContext& context) {
  // Copies `context.cloud` into the closure, so the services hold no reference to `context`. The
  // token is read when the upload asks for it, not when the services are built.
  return {[cloud = context.cloud] { return cloud->access_token(); }, post_diagnosis};
}

}  // namespace app::support
