#pragma once
// The refusal log on a server's own thread: its lines go to the error output
// after `prefix`, and a timer on the server's executor writes the counted
// refusals when their interval is over. Whatever is still counted is written
// when the reporter goes.
//
// Threads: `note` only on the executor's thread (or strand).

#include <memory>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

#include "platform/http/refusal_log.hpp"

namespace platform::http {

class RefusalReporter : public std::enable_shared_from_this<RefusalReporter> {
 public:
  RefusalReporter(boost::asio::any_io_executor executor, std::string prefix, RefusalLog::Clock::duration interval);
  RefusalReporter(const RefusalReporter&) = delete;
  RefusalReporter& operator=(const RefusalReporter&) = delete;
  ~RefusalReporter();

  void note(Refusal refusal);

 private:
  void wait_for_deadline();
  void write(const std::optional<std::string>& line) const;

  RefusalLog log_;
  std::string prefix_;
  boost::asio::steady_timer timer_;
  bool waiting_ = false;
};

}  // namespace platform::http
