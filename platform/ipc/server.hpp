#pragma once
// The IPC stand-in of headless mode: the native command table served over
// HTTP on 127.0.0.1 (routes: routes.hpp).
//
// Threads: one thread ("divadi-ipc") runs every connection; the command table
// is called on it and must not block (task commands move to the blocking
// pool). A reply may be answered from any thread. Every reply handle that
// the server gave out must be answered or dropped before the server is
// destroyed: stop the task pool first.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/result.hpp"
#include "platform/call.hpp"
#include "platform/http/read_limits.hpp"
#include "platform/web_file.hpp"

namespace platform::ipc {

// Answers whether the table knows the command; when it does, it has taken
// the call (and its reply handle) out of the argument.
using Invoke = std::function<bool(Call& call)>;

// The front end that GET requests are answered from.
struct FrontEnd {
  WebFileLookup files;         // none: every GET is 404
  std::string content_policy;  // sent with every file
};

struct Limits {
  // A command's arguments: room for a 6 MiB sync package sent as a JSON
  // string (escaping can nearly double it) with its other members. A
  // request line and headers get a few seconds, as a caller sends them at
  // once.
  http::ReadLimits read{16 * 1024, 16 * 1024 * 1024, std::chrono::seconds(5), std::chrono::seconds(30)};
  std::chrono::seconds write_time{30};
  // How long the rest of a refused request's body is dropped before the
  // connection closes; the peer has our answer by then.
  std::chrono::seconds linger_time{2};
  // How long a stop lets the answers being written go on, so that a client
  // whose call was carried out has all of its answer; short, as the whole
  // stop of the program stays under a second.
  std::chrono::milliseconds finish_time{500};
  std::size_t connections = 64;
  // At most one line about refused requests in this time.
  std::chrono::seconds refusal_log_interval{10};
};

class Server {
 public:
  // Binds 127.0.0.1 on a free port and starts serving.
  [[nodiscard]] static core::Result<std::unique_ptr<Server>> start(Invoke invoke, std::string token,
                                                                   FrontEnd front_end = {}, Limits limits = {});
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server();

  [[nodiscard]] std::uint16_t port() const { return port_; }

  // Stops serving: no connection or request is taken from here on, the
  // answers being written get up to `Limits::finish_time` to go out, then
  // what is still open is dropped and the thread is joined.
  void stop();

 private:
  struct Runtime;  // the I/O context and its thread
  Server(std::unique_ptr<Runtime> runtime, std::uint16_t port);

  std::unique_ptr<Runtime> runtime_;
  std::uint16_t port_;
};

}  // namespace platform::ipc
