#pragma once
// A reply whose body is read as it arrives (`Client::open`), for bodies that
// go to a file rather than into memory.
//
// The transfer moves only inside `Client::open` and `read`, on the calling
// thread. At most about 64 KiB wait for the reader; past that the transfer
// pauses until the reader takes them. The request's time-outs keep running
// meanwhile, so a reader that stops reading ends in a time-out. Dropping the
// reader ends the transfer and closes its connection.
//
// Thread rule: one thread at a time uses a reader.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "network/https/client.hpp"

namespace network::https {

class BodyReader {
 public:
  struct State;
  explicit BodyReader(std::unique_ptr<State> state);
  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;
  ~BodyReader();

  // The final reply's status and header block; its body is empty.
  [[nodiscard]] const Response& head() const;
  // Up to `buffer.size()` (more than 0) bytes of the body, waiting until
  // some arrive; 0 at its end. The error of a transfer that broke off (a
  // connection closed early, a time-out), once the bytes before the break
  // were read.
  [[nodiscard]] core::Expected<std::size_t, Error> read(std::span<char> buffer);
  // As `read`, but none when no byte arrived within `wait`; the transfer
  // goes on, to be read again.
  [[nodiscard]] core::Expected<std::optional<std::size_t>, Error> read_for(std::span<char> buffer,
                                                                           std::chrono::milliseconds wait);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace network::https
