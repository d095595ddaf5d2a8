#pragma once
// The start of each request on a kept connection, for the servers that
// read with a `RequestReader` and hold a connection slot: the slot waits
// while the next header is read, and turns busy once one came.
//
// Threads: the connection's (one thread or strand).

#include <optional>
#include <utility>

#include <boost/beast/core/error.hpp>

#include "platform/http/connection_slots.hpp"
#include "platform/http/refusal_reporter.hpp"
#include "platform/http/request_reader.hpp"

namespace platform::http {

// Marks the slot waiting and reads the next request's header; `done(error)`.
template <class Stream, class Done>
void read_next_request(Stream& stream, RequestReader& reader, ConnectionSlots::Slot& slot, Done&& done) {
  slot.waiting(ConnectionSlots::Clock::now());
  reader.read_header(stream, std::forward<Done>(done));
}

// What a connection keeps of a request whose header came.
struct RequestStart {
  bool keep_alive = false;
  bool body_unread = false;  // a body follows that is not read yet
};

// After `read_next_request`: none when the read failed, its refusal (if it
// is one) noted, and the caller closes; otherwise the slot is busy.
[[nodiscard]] inline std::optional<RequestStart> take_request_header(const boost::beast::error_code& error,
                                                                     const RequestReader& reader,
                                                                     ConnectionSlots::Slot& slot,
                                                                     RefusalReporter& refusals) {
  if (error) {
    if (const auto refusal = refusal_of(error, reader.began())) refusals.note(*refusal);
    return std::nullopt;
  }
  slot.busy();
  return RequestStart{reader.request().keep_alive(), reader.has_body()};
}

}  // namespace platform::http
