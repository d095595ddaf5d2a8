#pragma once
// What every connection of the IPC stand-in shares (internal to ipc/).

#include <memory>
#include <string>

#include <boost/beast/core/error.hpp>

#include "platform/http/connection_slots.hpp"
#include "platform/http/refusal_reporter.hpp"
#include "platform/ipc/answers_in_flight.hpp"
#include "platform/ipc/server.hpp"
#include "platform/threads/task_pool.hpp"

namespace platform::ipc {

struct ConnectionState {
  ConnectionState(Invoke invoke, std::string token, FrontEnd front_end, Limits limits,
                  std::shared_ptr<http::RefusalReporter> refusals, TaskPool& readers)
      : invoke(std::move(invoke)),
        token(std::move(token)),
        front_end(std::move(front_end)),
        limits(limits),
        slots(limits.connections),
        refusals(std::move(refusals)),
        readers(readers) {}

  Invoke invoke;
  std::string token;
  FrontEnd front_end;
  Limits limits;
  http::ConnectionSlots slots;
  std::shared_ptr<http::RefusalReporter> refusals;  // on the IPC thread only
  // Where large bodies are read into arguments, beside the IPC thread; it
  // stops before the IPC thread does.
  TaskPool& readers;
  AnswersInFlight answers;
};

// The one place where a network error becomes a line on the error output;
// the expected ones (closed by the peer, cancelled, timed out) are dropped.
// Refused requests go to the refusal log instead.
void report_network_error(const boost::beast::error_code& error, const char* during);

}  // namespace platform::ipc
