// An HTTP request to the headless IPC stand-in: parsed with the session's
// header and body limits, then routed with the session's token.

#include <boost/beast/http.hpp>

#include "fuzz/fuzz_support.hpp"
#include "platform/ipc/routes.hpp"
#include "platform/ipc/server.hpp"

namespace {

namespace http = boost::beast::http;

constexpr std::string_view token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The request, when the bytes hold a whole one within the limits.
bool parse(std::string_view bytes, http::request_parser<http::string_body>& parser) {
  const platform::ipc::Limits limits;
  parser.header_limit(static_cast<std::uint32_t>(limits.header_bytes));
  parser.body_limit(limits.body_bytes);
  boost::beast::error_code error;
  boost::asio::const_buffer rest(bytes.data(), bytes.size());
  while (rest.size() > 0 && !parser.is_done()) {
    const auto used = parser.put(rest, error);
    if (error == http::error::need_more) break;
    if (error) return false;
    rest += used;
  }
  if (!parser.is_done() && parser.got_some()) parser.put_eof(error);
  return !error && parser.is_done();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  http::request_parser<http::string_body> parser;
  if (!parse(fuzz::text_of(data, size), parser)) return 0;
  const auto& request = parser.get();
  const platform::ipc::RequestView view{request.method() == http::verb::post, request.target(),
                                        request[http::field::authorization], request.body(),
                                        request.method() == http::verb::get};
  (void)platform::ipc::route(view, token);
  return 0;
}
