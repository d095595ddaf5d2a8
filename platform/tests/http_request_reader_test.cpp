#include "platform/http/request_reader.hpp"

#include <gtest/gtest.h>

#include <boost/asio/error.hpp>

namespace {

using platform::http::Refusal;

// Which failed reads count as refused requests: the request's own faults
// do, a connection that merely went away or sat idle does not.
TEST(RequestReader, FailedReadsAndTheirRefusals) {
  namespace beast_http = boost::beast::http;
  struct Case {
    boost::beast::error_code error;
    bool began;
    std::optional<Refusal> refusal;
  };
  const Case cases[] = {
      {boost::beast::error::timeout, false, std::nullopt},
      {boost::beast::error::timeout, true, Refusal::too_slow},
      {beast_http::error::body_limit, true, Refusal::too_large},
      {beast_http::error::bad_method, true, Refusal::malformed},
      {beast_http::error::header_limit, true, Refusal::malformed},
      {beast_http::error::bad_chunk, true, Refusal::malformed},
      {beast_http::error::end_of_stream, false, std::nullopt},
      {beast_http::error::partial_message, true, std::nullopt},
      {boost::asio::error::operation_aborted, true, std::nullopt},
      {boost::asio::error::connection_reset, true, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::http::refusal_of(c.error, c.began), c.refusal) << c.error.message() << " " << c.began;
  }
}

}  // namespace
