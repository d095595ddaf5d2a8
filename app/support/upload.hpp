#pragma once
// Sends a finished diagnosis to the maker's assistant service, once: the
// document is checked and rebuilt first, must belong to this device's user,
// loses its band block unless the mixer app reports an administrator, and
// goes out with the device's token. No step is retried. Blocking.

#include <functional>
#include <optional>
#include <string>

#include "app/context.hpp"
#include "app/support/siblings.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::support {

inline constexpr std::size_t upload_answer_limit = 65'536;

// What came back from the POST: the body is kept to the limit and one byte.
struct UploadAnswer {
  enum class Outcome { answered, no_client, no_answer, unread };
  Outcome outcome = Outcome::no_answer;
  long status = 0;
  std::string body;
};

// POSTs `body` (compact JSON) to the service's diagnostics path with the
// bearer token: 8 s to connect, 30 s in all, no redirect, through the
// gateway without its direct-only or assistant flags.
using PostDiagnosis = std::function<UploadAnswer(const std::string& token, const std::string& body)>;

struct UploadServices {
  // The device's online token; none while the device is not linked.
  std::function<std::optional<std::string>()> token;
  PostDiagnosis post;
};

// The cloud worker's token and the HTTPS client.
[[nodiscard]] UploadServices service_upload(AppContext& context);

// The service's JSON answer, or the first refusal.
[[nodiscard]] core::Result<core::json::Value> upload_diagnosis(AppContext& context, const core::json::Value& diagnosis,
                                                               const AskSibling& ask, const UploadServices& services);

}  // namespace app::support
