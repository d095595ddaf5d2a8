#include "platform/ipc/server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/json/reader.hpp"
#include "platform/tests/waiting.hpp"
#include "platform/threads/task_pool.hpp"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

const std::string token(64, 'c');

// A small client on one kept-alive connection to the server under test.
class Client {
 public:
  explicit Client(std::uint16_t port) : socket_(io_) {
    socket_.connect({boost::asio::ip::address_v4::loopback(), port});
  }

  struct Answer {
    unsigned status;
    core::json::Value body;
  };

  Answer post(const std::string& target, const std::string& body, const std::string& authorization) {
    http::request<http::string_body> request{http::verb::post, target, 11};
    request.set(http::field::host, "127.0.0.1");
    if (!authorization.empty()) request.set(http::field::authorization, authorization);
    request.body() = body;
    request.prepare_payload();
    http::write(socket_, request);
    http::response<http::string_body> response;
    http::read(socket_, buffer_, response);
    auto read = core::json::read(response.body(), response.body().size());
    return {response.result_int(), read ? *read : core::json::Value()};
  }

 private:
  boost::asio::io_context io_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
};

// An array of `count` texts of `length` letters, as a reply of one piece
// per text and per comma.
platform::ReplyText array_in_pieces(std::size_t count, std::size_t length) {
  platform::ReplyText reply = platform::reply_text(std::string("["));
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) reply.pieces.push_back(std::make_shared<const std::string>(","));
    reply.pieces.push_back(std::make_shared<const std::string>('"' + std::string(length, 'a' + i % 26) + '"'));
  }
  reply.pieces.push_back(std::make_shared<const std::string>("]"));
  return reply;
}

// An answer larger than what the system buffers for a connection (4 MiB
// on the sending side at most, and the receiver's buffer): its write is
// still under way while the client has not read it.
platform::ReplyText large_answer() { return array_in_pieces(3000, 2000); }

// Knows "echo" (answered later on a pool thread, as a task is), "pieces"
// (a long array in many pieces), "large" (large_answer), "stream" (sends
// the texts of `messages` to its channel, then answers how many went),
// "large_stream" (the same, answering large_answer) and "flood" (sends
// until the channel refuses, then keeps the count in `flooded`); counts
// every call it took.
class EchoTable {
 public:
  explicit EchoTable(platform::TaskPool& later) : later_(later) {}
  bool operator()(platform::Call& call) {
    ++calls;
    if (call.command == "stream" || call.command == "large_stream" || call.command == "flood") {
      return later_.post([this, call = std::make_shared<platform::Call>(std::move(call))] {
        int sent = 0;
        if (call->command == "flood") {
          while (call->channel->send("x")) ++sent;
          flooded.set_value(sent);
        }
        for (const auto& text : call->args.value("messages", core::json::Value::array()))
          sent += call->channel->send(text.get<std::string>()) ? 1 : 0;
        if (call->command == "large_stream") {
          call->reply.answer(large_answer());
          return;
        }
        call->reply.answer(platform::reply_text(core::json::Value{{"sent", sent}}));
      });
    }
    if (call.command == "pieces") {
      call.reply.answer(array_in_pieces(3000, 200));
      return true;
    }
    if (call.command == "large") {
      call.reply.answer(large_answer());
      return true;
    }
    if (call.command != "echo") return false;
    // A task is copyable: the call goes in shared.
    return later_.post([call = std::make_shared<platform::Call>(std::move(call))] {
      call->reply.answer(platform::reply_text(call->args));
    });
  }
  std::atomic<int> calls{0};
  std::promise<int> flooded;

 private:
  platform::TaskPool& later_;
};

struct Fixture {
  explicit Fixture(platform::ipc::Limits limits = {}) {
    auto started =
        platform::ipc::Server::start([this](platform::Call& call) { return table(call); }, token, {}, limits);
    EXPECT_TRUE(started.ok());
    server = std::move(started).value();
  }
  // The replies still queued go out while the server is there to send them.
  ~Fixture() { later.stop(); }
  platform::TaskPool later{1, "test-echo"};
  EchoTable table{later};
  std::unique_ptr<platform::ipc::Server> server;
};

// A call with the token reaches the table and its later reply comes back;
// a second request on the same connection works too.
TEST(IpcServer, AnswersCallsOnAKeptAliveConnection) {
  Fixture fixture;
  Client client(fixture.server->port());
  for (int i = 0; i < 2; ++i) {
    const auto answer = client.post("/invoke/echo", R"({"n":)" + std::to_string(i) + "}", "Bearer " + token);
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.body, core::json::Value({{"ok", {{"n", i}}}}));
  }
  EXPECT_EQ(fixture.table.calls.load(), 2);
}

// A reply of thousands of pieces, more than one send gathers and more than
// the socket holds at once, arrives whole and in order, and the connection
// serves the next request after it.
TEST(IpcServer, WritesARepliesPiecesInOrder) {
  Fixture fixture;
  Client client(fixture.server->port());
  const auto answer = client.post("/invoke/pieces", "{}", "Bearer " + token);
  ASSERT_EQ(answer.status, 200u);
  const auto* texts = answer.body.contains("ok") ? &answer.body["ok"] : nullptr;
  ASSERT_TRUE(texts != nullptr && texts->is_array());
  ASSERT_EQ(texts->size(), 3000u);
  for (std::size_t i = 0; i < texts->size(); ++i)
    ASSERT_EQ((*texts)[i], std::string(200, static_cast<char>('a' + i % 26))) << i;
  EXPECT_EQ(client.post("/invoke/echo", R"({"n":1})", "Bearer " + token).body, core::json::Value({{"ok", {{"n", 1}}}}));
}

// A wrong token is refused with 401 and the table never sees the call.
TEST(IpcServer, AWrongTokenNeverReachesTheTable) {
  Fixture fixture;
  for (const auto& authorization : {"Bearer " + std::string(64, 'd'), std::string()}) {
    Client client(fixture.server->port());  // a refusal ends its connection
    EXPECT_EQ(client.post("/invoke/echo", "{}", authorization).status, 401u) << authorization;
  }
  EXPECT_EQ(fixture.table.calls.load(), 0);
}

// A command the table does not know is answered by the server, naming it.
TEST(IpcServer, AnUnknownCommandIsNamed) {
  Fixture fixture;
  Client client(fixture.server->port());
  const auto answer = client.post("/invoke/nope", "{}", "Bearer " + token);
  EXPECT_EQ(answer.status, 200u);
  EXPECT_EQ(answer.body, core::json::Value({{"err", "Opdracht nope bestaat niet"}}));
}

// A body past the limit is refused with 413 before the table sees it.
TEST(IpcServer, ABodyPastTheLimitIsRefused) {
  platform::ipc::Limits limits;
  limits.read.body_bytes = 64;
  Fixture fixture(limits);
  Client client(fixture.server->port());
  const std::string big = R"({"x":")" + std::string(100, 'a') + R"("})";
  EXPECT_EQ(client.post("/invoke/echo", big, "Bearer " + token).status, 413u);
  EXPECT_EQ(fixture.table.calls.load(), 0);
}

// Reads until the server closes the connection; true when it did.
bool closed_by_server(tcp::socket& socket) {
  char byte = 0;
  boost::system::error_code error;
  (void)socket.read_some(boost::asio::buffer(&byte, 1), error);
  return error == boost::asio::error::eof || error == boost::asio::error::connection_reset;
}

// A client that never finishes its request line and headers is dropped at
// their deadline, though the body's deadline is long.
TEST(IpcServer, AStalledRequestIsDroppedAtItsDeadline) {
  platform::ipc::Limits limits;
  limits.read.header_time = std::chrono::seconds(1);
  limits.read.body_time = std::chrono::seconds(60);
  Fixture fixture(limits);
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v4::loopback(), fixture.server->port()});
  boost::asio::write(socket, boost::asio::buffer(std::string("POST /invoke/echo HTTP/1.1\r\n")));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(closed_by_server(socket));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// The body has its own deadline: a body that comes after the headers' time
// is over is still read, and the call answered.
TEST(IpcServer, TheBodyHasItsOwnDeadline) {
  platform::ipc::Limits limits;
  limits.read.header_time = std::chrono::milliseconds(300);
  Fixture fixture(limits);
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v4::loopback(), fixture.server->port()});
  boost::asio::write(socket, boost::asio::buffer("POST /invoke/echo HTTP/1.1\r\nAuthorization: Bearer " + token +
                                                 "\r\nContent-Length: 7\r\n\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  boost::asio::write(socket, boost::asio::buffer(std::string(R"({"n":1})")));
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  EXPECT_EQ(response.result_int(), 200u);
  EXPECT_EQ(response.body(), R"({"ok":{"n":1}})");
}

// Bodies of a declared length and chunked bodies are read whole, whether
// they come with their headers, after them, or with the next request's
// bytes behind them: two requests in one write get two answers in order.
TEST(IpcServer, ReadsBodiesOfEveryShapeOnOneConnection) {
  Fixture fixture;
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v4::loopback(), fixture.server->port()});
  const std::string head = "POST /invoke/echo HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\n";
  const std::string large = R"({"n":")" + std::string(3 * 1024 * 1024, 'x') + R"("})";
  boost::asio::write(socket, boost::asio::buffer(
                                 head + "Content-Length: 7\r\n\r\n" + R"({"n":1})" + head +
                                 "Transfer-Encoding: chunked\r\n\r\n3\r\n{\"n\r\n4\r\n\":2}\r\n0\r\n\r\n" + head +
                                 "Content-Length: " + std::to_string(large.size()) + "\r\n\r\n" + large.substr(0, 10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  boost::asio::write(socket, boost::asio::buffer(large.substr(10)));
  beast::flat_buffer buffer;
  for (const auto& expected :
       {std::string(R"({"ok":{"n":1}})"), std::string(R"({"ok":{"n":2}})"), R"({"ok":)" + large + "}"}) {
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.result_int(), 200u);
    EXPECT_EQ(response.body(), expected);
  }
}

// A wrong token is answered on its headers, and the connection ends there:
// the announced body is neither awaited nor read.
TEST(IpcServer, AWrongTokenIsAnsweredBeforeTheBody) {
  Fixture fixture;
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v4::loopback(), fixture.server->port()});
  boost::asio::write(socket,
                     boost::asio::buffer(std::string("POST /invoke/echo HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n")));
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(socket, buffer, response);
  EXPECT_EQ(response.result_int(), 401u);
  EXPECT_FALSE(response.keep_alive());
  EXPECT_TRUE(closed_by_server(socket));
  EXPECT_EQ(fixture.table.calls.load(), 0);
}

// A refused client that sends its body anyway still reads the answer: the
// body is dropped, not met with a reset.
TEST(IpcServer, ARefusedClientStillSendingReadsItsAnswer) {
  Fixture fixture;
  for (const auto& authorization : {std::string(), "Authorization: Bearer " + token + "\r\n"}) {
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.connect({boost::asio::ip::address_v4::loopback(), fixture.server->port()});
    const std::string body(4 * 1024 * 1024, ' ');
    const auto declared = authorization.empty() ? body.size() : 17 * 1024 * 1024;
    boost::asio::write(socket, boost::asio::buffer("POST /invoke/echo HTTP/1.1\r\n" + authorization +
                                                   "Content-Length: " + std::to_string(declared) + "\r\n\r\n"));
    boost::asio::write(socket, boost::asio::buffer(body));
    beast::flat_buffer buffer;
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    EXPECT_EQ(response.result_int(), authorization.empty() ? 401u : 413u);
  }
  EXPECT_EQ(fixture.table.calls.load(), 0);
}

}  // namespace

namespace {

// The whole answer to a request whose arguments name the channel: the
// connection closes after it.
std::string streamed_answer(std::uint16_t port, const std::string& command, const std::string& args) {
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect({boost::asio::ip::address_v4::loopback(), port});
  boost::asio::write(socket,
                     boost::asio::buffer("POST /invoke/" + command + " HTTP/1.1\r\nAuthorization: Bearer " + token +
                                         "\r\nContent-Length: " + std::to_string(args.size()) + "\r\n\r\n" + args));
  std::string answer;
  boost::system::error_code end;
  boost::asio::read(socket, boost::asio::dynamic_buffer(answer), end);
  EXPECT_EQ(end, boost::asio::error::eof);
  return answer;
}

// The messages go out as events as they are sent, a line feed in one
// splitting it into data lines, and the reply closes the stream; a command
// the table does not know is told in the reply event.
TEST(IpcServer, AChannelsCallAnswersAsAnEventStream) {
  Fixture fixture;
  const auto answer =
      streamed_answer(fixture.server->port(), "stream", R"({"onEvent":"__channel__","messages":["{\"a\":1}","2\nb"]})");
  const auto head_end = answer.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos);
  const auto head = answer.substr(0, head_end);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 ")) << head;
  EXPECT_NE(head.find("Content-Type: text/event-stream\r\n"), std::string::npos) << head;
  EXPECT_EQ(answer.substr(head_end + 4),
            "data: {\"a\":1}\n\ndata: 2\ndata: b\n\nevent: reply\ndata: {\"ok\":{\"sent\":2}}\n\n");

  const auto unknown = streamed_answer(fixture.server->port(), "nothing", R"({"onEvent":"__channel__"})");
  EXPECT_TRUE(unknown.ends_with("\r\n\r\nevent: reply\ndata: {\"err\":\"Opdracht nothing bestaat niet\"}\n\n"))
      << unknown;
}

// Once the page has gone away its channel refuses, so a command that sends
// until then ends.
TEST(IpcServer, AChannelRefusesOnceThePageIsGone) {
  Fixture fixture;
  auto flooded = fixture.table.flooded.get_future();
  {
    boost::asio::io_context io;
    tcp::socket socket(io);
    socket.connect({boost::asio::ip::address_v4::loopback(), fixture.server->port()});
    const std::string args = R"({"onEvent":"__channel__"})";
    boost::asio::write(socket,
                       boost::asio::buffer("POST /invoke/flood HTTP/1.1\r\nAuthorization: Bearer " + token +
                                           "\r\nContent-Length: " + std::to_string(args.size()) + "\r\n\r\n" + args));
    std::string seen;
    boost::asio::read_until(socket, boost::asio::dynamic_buffer(seen), "data: x\n\n");
  }
  EXPECT_GE(flooded.get(), 1);
}

// The request line and headers of a call whose body of `body_bytes` follows.
std::string call_head(const std::string& command, std::size_t body_bytes) {
  return "POST /invoke/" + command + " HTTP/1.1\r\nAuthorization: Bearer " + token +
         "\r\nContent-Length: " + std::to_string(body_bytes) + "\r\n\r\n";
}

// A client on a connection whose receive buffer is small, so that a large
// answer stays on the server's side until it is read. Each wait is bounded
// generously: a server that never answers or never closes fails the test
// instead of holding it.
class PlainClient {
 public:
  explicit PlainClient(std::uint16_t port) : socket_(io_) {
    socket_.open(tcp::v4());
    socket_.set_option(boost::asio::socket_base::receive_buffer_size(64 * 1024));
    socket_.connect({boost::asio::ip::address_v4::loopback(), port});
  }

  void call(const std::string& command) { send(call_head(command, 2) + "{}"); }

  void send(const std::string& bytes) { boost::asio::write(socket_, boost::asio::buffer(bytes)); }

  // Whether bytes came (or the server closed), left unread.
  bool readable() {
    pollfd watched{socket_.native_handle(), POLLIN, 0};
    return ::poll(&watched, 1, 30'000) == 1;
  }

  // What came until the server closed the connection.
  std::string read_until_closed() {
    return read_while([](const std::string&) { return true; });
  }

  // What came until `text` was among it (or the server closed).
  std::string read_through(std::string_view text) {
    return read_while([text](const std::string& received) { return received.find(text) == std::string::npos; });
  }

 private:
  std::string read_while(const std::function<bool(const std::string&)>& more) {
    std::string received;
    char chunk[64 * 1024];
    while (more(received) && readable()) {
      const auto got = ::recv(socket_.native_handle(), chunk, sizeof chunk, 0);
      if (got <= 0) break;
      received.append(chunk, static_cast<std::size_t>(got));
    }
    return received;
  }

  boost::asio::io_context io_;
  tcp::socket socket_;
};

// The body of an answer read whole, up to the server's close.
std::string body_of(const std::string& answer) {
  const auto head_end = answer.find("\r\n\r\n");
  return head_end == std::string::npos ? std::string() : answer.substr(head_end + 4);
}

bool refuses_connections(std::uint16_t port) {
  boost::asio::io_context io;
  tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({boost::asio::ip::address_v4::loopback(), port}, error);
  return error == boost::asio::error::connection_refused;
}

// At a stop no new connection is taken, nor a request on a connection taken
// before it, and an answer being written still goes out whole, the
// connection closed after it.
TEST(IpcServer, AStopLetsTheAnswerBeingWrittenGoOut) {
  platform::ipc::Limits limits;
  limits.finish_time = std::chrono::seconds(60);  // the client reads only once the stop has begun
  Fixture fixture(limits);
  const auto port = fixture.server->port();
  PlainClient idle(port);  // taken before the reader's connection
  PlainClient reader(port);
  reader.call("large");
  ASSERT_TRUE(reader.readable());

  std::thread stopping([&] { fixture.server->stop(); });
  EXPECT_TRUE(platform::test::eventually([port] { return refuses_connections(port); }));
  idle.call("echo");
  EXPECT_EQ(idle.read_until_closed(), "");
  const auto answer = reader.read_until_closed();
  EXPECT_EQ(fixture.table.calls.load(), 1);
  stopping.join();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 100);
  EXPECT_TRUE(body_of(answer) == R"({"ok":)" + large_answer().text() + "}") << answer.size() << " bytes";
}

// An answer nobody reads holds the stop only for its bound, far shorter
// than the write's own deadline: then what is not out yet is dropped.
TEST(IpcServer, AStopCutsAnAnswerThatIsNotReadInTime) {
  platform::ipc::Limits limits;
  limits.finish_time = std::chrono::milliseconds(100);
  Fixture fixture(limits);
  PlainClient reader(fixture.server->port());
  reader.call("large");
  ASSERT_TRUE(reader.readable());
  const auto began = std::chrono::steady_clock::now();
  fixture.server->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - began, limits.write_time / 3);
  fixture.server.reset();
  const auto whole = R"({"ok":)" + large_answer().text() + "}";
  EXPECT_LT(body_of(reader.read_until_closed()).size(), whole.size());
}

// A stop on a thread of its own, under way once the constructor returns:
// the server refuses connections. The server is dropped right after its
// stop, so that a connection the stop left open ends for its client rather
// than holding the test.
class StopUnderWay {
 public:
  explicit StopUnderWay(Fixture& fixture)
      : port_(fixture.server->port()), thread_([this, &fixture] {
          const auto began = std::chrono::steady_clock::now();
          fixture.server->stop();
          took_ = std::chrono::steady_clock::now() - began;
          fixture.server.reset();
        }) {
    EXPECT_TRUE(platform::test::eventually([this] { return refuses_connections(port_); }));
  }
  StopUnderWay(const StopUnderWay&) = delete;
  StopUnderWay& operator=(const StopUnderWay&) = delete;
  ~StopUnderWay() {
    if (thread_.joinable()) thread_.join();
  }

  // Waits until `Server::stop` returned; how long it took.
  std::chrono::steady_clock::duration end() {
    thread_.join();
    return took_;
  }

 private:
  std::uint16_t port_;
  std::chrono::steady_clock::duration took_{};
  std::thread thread_;
};

// The stop ends as soon as the last answer being written is out: its bound
// is for a client that does not read, not a wait every stop makes.
TEST(IpcServer, AStopEndsOnceItsAnswersAreOut) {
  platform::ipc::Limits limits;
  limits.finish_time = std::chrono::seconds(20);
  Fixture fixture(limits);
  PlainClient reader(fixture.server->port());
  reader.call("large");
  ASSERT_TRUE(reader.readable());
  StopUnderWay stop(fixture);
  const auto answer = reader.read_until_closed();
  EXPECT_LT(stop.end(), limits.finish_time / 4);
  EXPECT_TRUE(body_of(answer) == R"({"ok":)" + large_answer().text() + "}") << answer.size() << " bytes";
}

// A request whose headers came before the stop and whose body comes after
// it is not carried out: its connection ends without an answer, whether the
// body is read on the IPC thread or beside it.
TEST(IpcServer, ABodyThatEndsAfterTheStopIsNotCarriedOut) {
  platform::ipc::Limits limits;
  limits.finish_time = std::chrono::seconds(60);  // the reader reads once the bodies are in
  Fixture fixture(limits);
  const auto port = fixture.server->port();
  const std::vector<std::string> bodies{R"({"n":1})", R"({"n":")" + std::string(512 * 1024, 'x') + R"("})"};
  std::vector<std::unique_ptr<PlainClient>> callers;
  for (const auto& body : bodies) {
    callers.push_back(std::make_unique<PlainClient>(port));
    callers.back()->send(call_head("echo", body.size()));
  }
  // Its answer comes only after the IPC thread read those headers, as it
  // takes the connections' bytes in the order they came.
  PlainClient reader(port);
  reader.call("large");
  ASSERT_TRUE(reader.readable());

  StopUnderWay stop(fixture);
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    callers[i]->send(bodies[i]);
    EXPECT_EQ(callers[i]->read_until_closed(), "") << bodies[i].size() << " bytes";
  }
  EXPECT_EQ(fixture.table.calls.load(), 1);
  (void)reader.read_until_closed();
  (void)stop.end();
}

// An event stream being written at the stop has the bound of any answer:
// it goes out whole, its reply event last.
TEST(IpcServer, AStopLetsTheEventStreamBeingWrittenGoOut) {
  platform::ipc::Limits limits;
  limits.finish_time = std::chrono::seconds(60);  // the client reads only once the stop has begun
  Fixture fixture(limits);
  PlainClient reader(fixture.server->port());
  const std::string args = R"({"onEvent":"__channel__","messages":["1"]})";
  reader.send(call_head("large_stream", args.size()) + args);
  auto answer = reader.read_through("data: 1\n\n");
  // As at the program's stop, the blocking pool finishes first: the command
  // has replied, and the rest of its stream is being written.
  fixture.later.stop();

  StopUnderWay stop(fixture);
  answer += reader.read_until_closed();
  (void)stop.end();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 100);
  EXPECT_TRUE(body_of(answer) == "data: 1\n\nevent: reply\ndata: {\"ok\":" + large_answer().text() + "}\n\n")
      << answer.size() << " bytes, ending " << answer.substr(answer.size() - std::min<std::size_t>(answer.size(), 40));
}

// An answer written once the stop has begun says that its connection
// closes, though the client asked to keep it.
TEST(IpcServer, AnAnswerWrittenDuringAStopClosesItsConnection) {
  platform::ipc::Limits limits;
  limits.finish_time = std::chrono::seconds(60);  // the reader reads once the other answer is in
  Fixture fixture(limits);
  const auto port = fixture.server->port();
  // Holds the echo's task, so that its call, taken before the stop, is
  // answered during it.
  std::promise<void> go_on;
  EXPECT_TRUE(fixture.later.post([held = go_on.get_future().share()] { held.wait(); }));
  PlainClient caller(port);
  caller.call("echo");
  EXPECT_TRUE(platform::test::eventually([&fixture] { return fixture.table.calls.load() == 1; }));
  PlainClient reader(port);
  reader.call("large");
  EXPECT_TRUE(reader.readable());

  StopUnderWay stop(fixture);
  go_on.set_value();
  const auto answer = caller.read_until_closed();
  (void)reader.read_until_closed();
  (void)stop.end();
  const auto head = answer.substr(0, answer.find("\r\n\r\n"));
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200 ")) << head;
  EXPECT_NE(head.find("\r\nConnection: close\r\n"), std::string::npos) << head;
  EXPECT_EQ(body_of(answer), R"({"ok":{}})");
}

}  // namespace
