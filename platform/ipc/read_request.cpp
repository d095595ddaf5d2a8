/*
 * Takes the bytes of one request through the steps a connection takes, without a socket. The
 * parser is fed up to the end of the headers, `route_head` decides on them, and only an admitted
 * command has its body parsed and read into arguments. A refusal is a result here, while malformed
 * or incomplete input is an error.
 */
#include "platform/ipc/read_request.hpp"

#include <boost/asio/buffer.hpp>

namespace platform::ipc {
namespace {

namespace beast_http = boost::beast::http;

// Feeds `bytes` to the parser until `enough` holds; takes what it used off
// the front of `bytes`.
template <class Enough>
boost::beast::error_code put_until(http::RequestParser& parser, std::string_view& bytes, Enough enough) {
  boost::beast::error_code error;
  // Checked before feeding, so a parser that is already done takes nothing, even when bytes are
  // left.
  while (!enough()) {
    const auto used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    bytes.remove_prefix(used);
    if (error) return error;
    // No progress and no error means that the bytes ended too early; without this the loop would
    // not end.
    if (used == 0) return beast_http::error::need_more;
  }
  return error;
}

}  // namespace

RequestHead request_head(const http::RequestReader::Header& header, bool body_too_large) {
  // A method other than these two leaves both flags false, and `route_head` refuses it.
  return {header.method() == beast_http::verb::post, header.method() == beast_http::verb::get, header.target(),
          header[beast_http::field::authorization], body_too_large};
}

core::Expected<Routed, boost::beast::error_code> read_request(std::string_view bytes, std::string_view token,
                                                              const http::ReadLimits& limits) {
  http::RequestParser parser;
  http::limit_headers(parser, limits);
  // Makes the parser stop after the headers, so that the decision comes before any of the body is
  // parsed.
  parser.eager(false);
  if (auto error = put_until(parser, bytes, [&] { return parser.is_header_done(); })) return core::unexpected(error);

  auto decided = route_head(request_head(parser.get().base(), http::declared_too_large(parser, limits)), token);
  if (auto* answer = std::get_if<Answer>(&decided)) return Routed(std::move(*answer));
  if (auto* file = std::get_if<FileRequest>(&decided)) return Routed(std::move(*file));

  http::limit_body(parser, limits);
  parser.eager(true);
  if (auto error = put_until(parser, bytes, [&] { return parser.is_done(); })) {
    // A body that outgrows the limit is an answer, 413, as in the connection's `on_body`; other
    // parser errors go to the caller.
    if (error == beast_http::error::body_limit) return Routed(body_too_large());
    return core::unexpected(error);
  }
  auto arguments = read_arguments(std::get<CommandRequest>(std::move(decided)), parser.get().body(), limits.body_bytes);
  return std::visit([](auto&& routed) { return Routed(std::move(routed)); }, std::move(arguments));
}

}  // namespace platform::ipc
