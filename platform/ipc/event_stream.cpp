/*
 * Turns a command's channel messages and its final reply into server-sent events on one
 * connection. A sender posts its text to the stream's executor and blocks on a promise; there
 * `queue` lines the bytes up, and `write_next` and `on_written` send them one entry at a time,
 * head first. A standing read notices the client's close. That close, a failed write or the
 * written reply leads to `gone`, which closes the socket and fails the sends still queued.
 */
#include "platform/ipc/event_stream.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <functional>
#include <utility>

#include "platform/ipc/routes.hpp"

namespace platform::ipc {

namespace beast = boost::beast;

namespace {

constexpr std::string_view head =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";

class StreamChannel : public CallChannel {
 public:
  StreamChannel(std::shared_ptr<EventStream> stream, std::function<void(std::string, std::promise<bool>)> post)
      : stream_(std::move(stream)), post_(std::move(post)) {}

  // Not to be called on the IPC thread: the promise is kept there, by `message`, `on_written` or
  // `gone`, so a wait on that thread would block the very work it waits for.
  bool send(std::string text) override {
    std::promise<bool> taken;
    auto written = taken.get_future();
    post_(std::move(text), std::move(taken));
    // A promise dropped unkept (the server stopped) is a page that is gone.
    try {
      return written.get();
    } catch (const std::future_error&) {
      return false;
    }
  }

 private:
  std::shared_ptr<EventStream> stream_;
  std::function<void(std::string, std::promise<bool>)> post_;
};

}  // namespace

std::string event_bytes(std::string_view name, std::string_view text) {
  std::string bytes;
  // The 16 is the fixed text around a one-line event: "event: " and its newline (8), "data: " and
  // its newline (7), the blank line (1). Each further line of text needs 6 bytes more, for which
  // the string grows.
  bytes.reserve(text.size() + name.size() + 16);
  if (!name.empty()) bytes.append("event: ").append(name).append("\n");
  for (std::size_t start = 0;;) {
    const auto end = text.find('\n', start);
    // On the last line `end` is npos and the huge count is cut to what is left. "a\nb" gives
    // "data: a\ndata: b\n\n"; an empty text still gives one empty data line.
    bytes.append("data: ").append(text.substr(start, end - start)).append("\n");
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  bytes.append("\n");
  return bytes;
}

EventStream::EventStream(beast::tcp_stream& stream, std::shared_ptr<void> owner, std::chrono::seconds write_time,
                         AnswersInFlight& answers)
    : stream_(stream), owner_(std::move(owner)), write_time_(write_time), answers_(answers) {}

void EventStream::start() {
  queue({std::string(head), std::nullopt, false});
  watch();
}

std::shared_ptr<CallChannel> EventStream::channel() {
  const auto executor = stream_.get_executor();
  auto post = [self = shared_from_this(), executor](std::string text, std::promise<bool> taken) {
    // The hop to the executor is what lets the queue and its flags go without a lock.
    boost::asio::post(executor, [self, text = std::move(text), taken = std::move(taken)]() mutable {
      self->message(std::move(text), std::move(taken));
    });
  };
  return std::make_shared<StreamChannel>(shared_from_this(), std::move(post));
}

void EventStream::reply(Reply reply) {
  queue({event_bytes("reply", reply_answer(std::move(reply)).body.text()), std::nullopt, true});
}

void EventStream::message(std::string text, std::promise<bool> taken) {
  // A message queued now would not be written, and its sender would wait on the promise without
  // end.
  if (gone_) {
    taken.set_value(false);
    return;
  }
  queue({event_bytes("", text), std::move(taken), false});
}

void EventStream::queue(Pending pending) {
  pending_.push_back(std::move(pending));
  if (!writing_) write_next();
}

void EventStream::write_next() {
  if (pending_.empty() || gone_) return;
  writing_ = true;
  answers_.begin();
  stream_.expires_after(write_time_);
  // The buffer points into the front entry, which therefore stays in the deque until `on_written`;
  // entries added at the back do not move it.
  boost::asio::async_write(
      stream_, boost::asio::buffer(pending_.front().bytes),
      [self = shared_from_this()](const beast::error_code& error, std::size_t) { self->on_written(error); });
}

void EventStream::on_written(const beast::error_code& error) {
  writing_ = false;
  answers_.end();
  stream_.expires_never();
  auto done = std::move(pending_.front());
  pending_.pop_front();
  // The read may have seen the client's close while this write was under way, so a write without
  // an error can still count as failed.
  if (done.taken) done.taken->set_value(!error && !gone_);
  if (error) {
    gone();
    return;
  }
  // Closing at once is safe: the client sends nothing we would leave unread.
  if (done.last) {
    gone();
    return;
  }
  write_next();
}

// The client sends nothing after its request, so any end of reading is the
// page going away; bytes that come anyway are dropped.
void EventStream::watch() {
  // Reads from the socket itself, not through the tcp_stream, so the deadline set for writes does
  // not cut off a client that is rightly silent.
  stream_.socket().async_read_some(boost::asio::buffer(watched_),
                                   [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                                     if (error) {
                                       self->gone();
                                       return;
                                     }
                                     self->watch();
                                   });
}

void EventStream::gone() {
  if (gone_) return;
  gone_ = true;
  // A write in flight keeps its entry until it completes.
  const std::size_t in_flight = writing_ ? 1 : 0;
  // Entries go from the back, so the one being written, at the front, is left for `on_written` to
  // settle and remove.
  while (pending_.size() > in_flight) {
    if (pending_.back().taken) pending_.back().taken->set_value(false);
    pending_.pop_back();
  }
  beast::error_code ignored;
  stream_.socket().close(ignored);
}

}  // namespace platform::ipc
