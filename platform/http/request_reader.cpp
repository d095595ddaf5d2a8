#include "platform/http/request_reader.hpp"

namespace platform::http {

void limit_headers(RequestParser& parser, const ReadLimits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(limits.header_bytes));
  parser.body_limit(boost::none);
}

void limit_body(RequestParser& parser, const ReadLimits& limits) { parser.body_limit(limits.body_bytes); }

bool declared_too_large(const RequestParser& parser, const ReadLimits& limits) {
  const auto declared = parser.content_length();
  return declared && *declared > limits.body_bytes;
}

std::optional<Refusal> refusal_of(const boost::beast::error_code& error, bool began) {
  namespace beast_http = boost::beast::http;
  if (error == boost::beast::error::timeout) return began ? std::optional(Refusal::too_slow) : std::nullopt;
  if (error == beast_http::error::body_limit) return Refusal::too_large;
  // The peer went away in the middle of a request: no answer to refuse.
  if (error == beast_http::error::end_of_stream || error == beast_http::error::partial_message) return std::nullopt;
  if (error.category() == beast_http::make_error_code(beast_http::error::bad_target).category())
    return Refusal::malformed;
  return std::nullopt;
}

std::optional<std::size_t> RequestReader::declared_length() const {
  const auto declared = parser_->content_length();
  if (!declared || *declared == 0 || *declared > limits_.body_bytes) return std::nullopt;
  return static_cast<std::size_t>(*declared);
}

void RequestReader::release() {
  parser_.reset();
  declared_.reset();
  declared_size_ = 0;
  buffer_.shrink_to_fit();
}

}  // namespace platform::http
