#include "platform/http/refusal_reporter.hpp"

#include <cstdio>

namespace platform::http {

RefusalReporter::RefusalReporter(boost::asio::any_io_executor executor, std::string prefix,
                                 RefusalLog::Clock::duration interval)
    : log_(interval), prefix_(std::move(prefix)), timer_(std::move(executor)) {}

RefusalReporter::~RefusalReporter() { write(log_.flush()); }

void RefusalReporter::note(Refusal refusal) {
  const auto line = log_.note(refusal, RefusalLog::Clock::now());
  if (line) {
    write(line);
    return;
  }
  wait_for_deadline();
}

void RefusalReporter::wait_for_deadline() {
  const auto due = log_.next_deadline();
  if (waiting_ || !due) return;
  waiting_ = true;
  timer_.expires_at(*due);
  timer_.async_wait([weak = weak_from_this()](const boost::system::error_code& error) {
    const auto self = weak.lock();
    if (!self || error) return;
    self->waiting_ = false;
    self->write(self->log_.tick(RefusalLog::Clock::now()));
  });
}

void RefusalReporter::write(const std::optional<std::string>& line) const {
  if (line) std::fprintf(stderr, "%s%s\n", prefix_.c_str(), line->c_str());
}

}  // namespace platform::http
