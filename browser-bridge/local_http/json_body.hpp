#pragma once
// The local API's JSON body reader, run before a handler sees the request:
// the media type (415), the JSON text (400) and the record it must hold
// (422), each refused with the reader's plain answer and nothing locked or
// changed.

#include <string_view>

#include "browser-bridge/local_http/local_reply.hpp"
#include "browser-bridge/local_http/sessions.hpp"
#include "browser-bridge/server/records.hpp"
#include "core/json/reader.hpp"
#include "core/result.hpp"

namespace browser_bridge::local_http {

// application/json or application/…+json, in any letter case, parameters allowed.
[[nodiscard]] bool json_content_type(const Headers& headers);

// The document of a body the reader took whole; `body` must outlive it.
[[nodiscard]] core::Expected<core::json::Document, Response> read_json_body(std::string_view body);

// {"ticket": LocalAccess}, nothing besides it and nothing twice.
[[nodiscard]] core::Expected<server::LocalAccess, Response> read_admission(const core::json::Document& document);

}  // namespace browser_bridge::local_http
