/*
 * Feeds complete byte strings to read_request and checks which of its outcomes comes back. Bytes
 * that form no request give an error code; otherwise the result holds an Answer with a status, an
 * Invocation or a FileRequest. That is why each test checks ok() before it looks at the
 * alternative held.
 */
#include "platform/ipc/read_request.hpp"

#include <gtest/gtest.h>

#include <boost/beast/http/error.hpp>

namespace {

using platform::ipc::Answer;
using platform::ipc::FileRequest;
using platform::ipc::Invocation;

const std::string token(64, '5');
// Must stay below token: globals in one file are initialised from top to bottom. It brings its own
// line break, so further header lines can be appended directly.
const std::string bearer = "Authorization: Bearer " + token + "\r\n";

platform::http::ReadLimits limits() {
  platform::http::ReadLimits limits;
  // Low enough for a case to cross it by a single byte, as the 101-byte ones do.
  limits.body_bytes = 100;
  return limits;
}

// Each line in `headers` must end in \r\n, since only the blank line that closes the header block
// is added here. No Content-Length is added either; the caller declares the framing.
std::string post(const std::string& headers, const std::string& body) {
  return "POST /invoke/echo HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}

// Requests refused on their headers: only the headers are given, so an
// answer proves that the body was never needed.
TEST(IpcReadRequest, RefusalsNeedOnlyTheHeaders) {
  struct Case {
    std::string bytes;
    unsigned status;
  };
  // The 16777216 bytes announced first are far over the limit and still give 401. PUT needs the
  // token here to get as far as 405, while DELETE on /x gets 404 without one.
  const Case cases[] = {
      {post("Content-Length: 16777216\r\n", ""), 401},
      {post("Authorization: Bearer " + std::string(64, '6') + "\r\nContent-Length: 50\r\n", ""), 401},
      {post("Transfer-Encoding: chunked\r\n", ""), 401},
      // Without the token, the size is nobody's business.
      {post("Content-Length: 101\r\n", ""), 401},
      {post(bearer + "Content-Length: 101\r\n", ""), 413},
      {"PUT /invoke/echo HTTP/1.1\r\n" + bearer + "Content-Length: 10\r\n\r\n", 405},
      {"DELETE /x HTTP/1.1\r\nContent-Length: 10\r\n\r\n", 404},
  };
  for (const auto& c : cases) {
    const auto read = platform::ipc::read_request(c.bytes, token, limits());
    ASSERT_TRUE(read.ok()) << c.bytes << read.error().message();
    const auto* answer = std::get_if<Answer>(&*read);
    ASSERT_NE(answer, nullptr) << c.bytes;
    EXPECT_EQ(answer->status, c.status) << c.bytes;
  }
}

// An admitted call reads its body, in either framing, up to the limit.
TEST(IpcReadRequest, AdmittedCallsReadTheirBody) {
  // These are 16 bytes, matching the Content-Length; the chunked form splits them into 4 and c
  // (12).
  const std::string json = R"({"path":"state"})";
  for (const auto& bytes :
       {post(bearer + "Content-Length: 16\r\n", json),
        post(bearer + "Transfer-Encoding: chunked\r\n", "4\r\n{\"pa\r\nc\r\nth\":\"state\"}\r\n0\r\n\r\n")}) {
    const auto read = platform::ipc::read_request(bytes, token, limits());
    ASSERT_TRUE(read.ok()) << bytes;
    const auto* call = std::get_if<Invocation>(&*read);
    ASSERT_NE(call, nullptr) << bytes;
    EXPECT_EQ(call->command, "echo");
    EXPECT_EQ(call->args, core::json::Value({{"path", "state"}}));
  }

  // Chunk sizes are hexadecimal: 64 is 100 bytes, exactly the limit, and the next chunk adds the
  // one byte too many. No header announces the total, so the 413 can only come while the body is
  // read.
  const std::string chunks = "64\r\n" + std::string(100, ' ') + "\r\n1\r\n \r\n0\r\n\r\n";
  const auto over =
      platform::ipc::read_request(post(bearer + "Transfer-Encoding: chunked\r\n", chunks), token, limits());
  ASSERT_TRUE(over.ok());
  ASSERT_NE(std::get_if<Answer>(&*over), nullptr);
  EXPECT_EQ(std::get<Answer>(*over).status, 413u);

  const auto page = platform::ipc::read_request("GET / HTTP/1.1\r\n\r\n", token, limits());
  ASSERT_TRUE(page.ok());
  ASSERT_NE(std::get_if<FileRequest>(&*page), nullptr);
}

// Bytes that are not one complete request are an error, not an answer.
TEST(IpcReadRequest, BrokenRequestsAreErrors) {
  namespace beast_http = boost::beast::http;
  struct Case {
    std::string bytes;
    beast_http::error error;
  };
  // The third case declares 16 bytes but sends 2, so the reader still needs more.
  const Case cases[] = {
      {"", beast_http::error::need_more},
      {"POST /invoke/echo HTTP/1.1\r\nHost: x", beast_http::error::need_more},
      {post(bearer + "Content-Length: 16\r\n", "{}"), beast_http::error::need_more},
      {"\x01\x02 nonsense\r\n\r\n", beast_http::error::bad_method},
      {"GET / HTTP/1.1\r\nX: " + std::string(20'000, 'x') + "\r\n\r\n", beast_http::error::header_limit},
      {post(bearer + "Content-Length: 1\r\nContent-Length: 2\r\n", "{}"), beast_http::error::multiple_content_length},
  };
  for (const auto& c : cases) {
    const auto read = platform::ipc::read_request(c.bytes, token, limits());
    ASSERT_FALSE(read.ok()) << c.bytes.substr(0, 60);
    EXPECT_EQ(read.error(), c.error) << c.bytes.substr(0, 60) << ": " << read.error().message();
  }
}

}  // namespace
