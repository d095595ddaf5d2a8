#pragma once
// One request of the IPC stand-in from its bytes to what it comes to, in the
// steps a connection takes: the headers decide first (a refused request
// never has its body read), then the body gives the command's arguments.
// A connection does the same steps as its bytes arrive; this form takes them
// all at once, for tests and fuzzing.

#include <string_view>

#include <boost/beast/core/error.hpp>

#include "core/result.hpp"
#include "platform/http/request_reader.hpp"
#include "platform/ipc/routes.hpp"

namespace platform::ipc {

// The routes' view of a request's headers; it refers into `header`.
[[nodiscard]] RequestHead request_head(const http::RequestReader::Header& header, bool body_too_large);

// The bytes of one request (`bytes` is not stored). An error when they are
// not one complete request within the limits' sizes: the parser's error, or
// `boost::beast::http::error::need_more` when they end too early. Bytes past
// the request are ignored.
[[nodiscard]] core::Expected<Routed, boost::beast::error_code> read_request(std::string_view bytes,
                                                                            std::string_view token,
                                                                            const http::ReadLimits& limits);

}  // namespace platform::ipc
