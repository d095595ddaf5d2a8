/*
 * Runs one browser session as a chain of events around a `SessionEngine`. Each event yields a
 * `SessionStep`, which `apply` stores; its texts are sent one after another, and then the session
 * ends, hands a call to the pool, or looks for the next event in `next_pass`. `busy_` marks that
 * an event is being handled, so timer and stream notices leave the engine alone meanwhile. Pool
 * results and stream notices come in through the mailbox, and `finish` closes all of it once.
 */
#include "browser-bridge/server/session_driver.hpp"

#include <array>
#include <deque>
#include <random>

#include <boost/asio/steady_timer.hpp>

#include "browser-bridge/server/session_mailbox.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "browser-bridge/server/session_sources.hpp"
#include "browser-bridge/server/websocket_transport.hpp"

namespace browser_bridge::server {
namespace {

using Clock = std::chrono::steady_clock;
using AppResult = std::optional<core::Result<core::json::Value>>;

std::optional<StreamEnds> stream_ends(const SocketSession& session) {
  if (session.channel == nullptr) return std::nullopt;
  return StreamEnds{session.closed, session.channel};
}

// The serving loop's sources, in `first_ready`'s order.
constexpr std::size_t message_source = 0;
constexpr std::size_t tick_source = 1;
constexpr std::size_t stream_source = 2;
constexpr std::size_t source_count = 3;

// An exception from the app becomes an empty result, the same value the engine gets when the pool
// refuses the work.
AppResult run_call(const AppCall& call, BridgeHooks& hooks) {
  try {
    return call(hooks);
  } catch (...) {
    return std::nullopt;
  }
}

class SessionDriver : public std::enable_shared_from_this<SessionDriver> {
 public:
  SessionDriver(SocketSession session, SessionDone done, std::shared_ptr<platform::TaskPool> pool,
                std::optional<LocalContext> local)
      : bridge_(session.bridge),
        engine_(session.bridge, std::move(local), stream_ends(session)),
        channel_(session.channel),
        transport_(std::make_shared<WebSocketTransport>(session.socket)),
        keep_alive_(session.socket->get_executor()),
        ticker_(session.socket->get_executor()),
        mailbox_(std::make_shared<SessionMailbox>(session.socket->get_executor())),
        pool_(std::move(pool)),
        done_(std::move(done)) {}

  // Covers a driver destroyed without `finish`, as when the runtime is torn down: later deliveries
  // and channel notices must not find a live mailbox or callback.
  ~SessionDriver() {
    mailbox_->close();
    if (channel_) channel_->on_placed(nullptr);
  }

  // Separate from the constructor because `shared_from_this` works only once a `shared_ptr` owns
  // the object. The wait set here does not expire in practice; its handler owns the driver until
  // `finish` cancels it.
  void start() {
    keep_alive_.expires_at(Clock::time_point::max());
    keep_alive_.async_wait([self = shared_from_this()](const boost::system::error_code&) {});
    if (channel_) watch_stream();
    transport_->start();
    apply(engine_.start());
  }

 private:
  // Replaces `call_` and `end_` even when the step has neither. `after_sends` leaves a moved-from
  // call behind in `call_`, and this assignment clears it before `after_sends` can run again.
  void apply(SessionStep step) {
    for (auto& text : step.send) outbox_.push_back(std::move(text));
    call_ = std::move(step.call);
    end_ = std::move(step.end);
    send_next();
  }

  void send_next() {
    if (outbox_.empty()) return after_sends();
    auto text = std::move(outbox_.front());
    outbox_.pop_front();
    // The next text goes out only when this one is done, so writes do not overlap and keep their
    // order.
    transport_->send_text(std::move(text), [self = shared_from_this()](core::Result<void> sent) {
      if (!sent) return self->finish(sent.error().message);
      self->send_next();
    });
  }

  void after_sends() {
    // The end comes before the call: a step that carries both finishes without running the call.
    if (end_) return finish(*end_);
    if (call_) return hand_to_pool(std::move(*call_));
    next_pass();
  }

  void next_pass() {
    if (ended_) return;
    // From here until an event is taken, the tick wait, a stream notice or an arriving message may
    // claim the session by setting `busy_` again.
    busy_ = false;
    const bool serving = engine_.phase() == SessionEngine::Phase::serving;
    if (serving) ticks_.start(Clock::now());
    std::array<bool, source_count> ready{};
    // Outside the serving phase this is the only source that can be ready, so ticks and stream
    // values do not reach the engine then.
    ready[message_source] = early_ || transport_->ready();
    ready[tick_source] = serving && ticks_.due(Clock::now());
    ready[stream_source] = serving && channel_ && channel_->pending();
    const auto source = first_ready(ready, pick_(random_));
    if (source == tick_source) {
      busy_ = true;
      return tick();
    }
    if (source == stream_source) {
      busy_ = true;
      return forward_stream();
    }
    // Reached when the message source was chosen and also when nothing is ready. A message kept
    // earlier goes first; otherwise a receive is started, which serves both cases.
    if (early_) {
      busy_ = true;
      auto got = std::move(*early_);
      early_.reset();
      return apply(engine_.received(std::move(got), Clock::now()));
    }
    receive();
    if (serving && !transport_->ready()) wait_for_tick();
  }

  // A message that comes while the session is busy is kept for the next pass.
  void receive() {
    transport_->receive_json(engine_.receive_limit(), [weak = weak_from_this()](core::Result<core::json::Value> got) {
      const auto self = weak.lock();
      if (self == nullptr || self->ended_) return;
      // A tick or a stream value may have claimed the session after this receive began. The
      // message is then kept in `early_`, which makes the message source ready at the next pass.
      if (self->busy_) {
        self->early_ = std::move(got);
        return;
      }
      self->busy_ = true;
      self->apply(self->engine_.received(std::move(got), Clock::now()));
    });
  }

  // Each value placed on the channel wakes a waiting pass; a busy one finds
  // the value at its next pass.
  void watch_stream() {
    channel_->on_placed([mailbox = mailbox_, weak = weak_from_this()] {
      (void)mailbox->deliver([weak] {
        const auto self = weak.lock();
        if (self == nullptr || self->ended_ || self->busy_ ||
            self->engine_.phase() != SessionEngine::Phase::serving)
          return;
        self->busy_ = true;
        self->transport_->abandon_receive();
        self->drop_tick_wait();
        self->forward_stream();
      });
    });
  }

  void forward_stream() {
    auto value = channel_->try_receive();
    // A notice can outlast its value, because an earlier pass may already have taken it. Going
    // back to `next_pass` clears `busy_` and starts a new receive in place of the abandoned one.
    if (!value) return next_pass();
    apply(engine_.stream_value(std::move(*value), Clock::now()));
  }

  // A wait for the next tick stays armed while the session handles a
  // request: setting it anew on every request would cost the runtime two
  // timer updates each time. One that fires while the session is busy does
  // nothing; the next pass finds the tick due.
  void wait_for_tick() {
    // While no tick has passed, `next()` stays the same and the pending wait is reused. After a
    // tick it has moved on, so a new wait is set.
    if (tick_armed_ && ticker_.expiry() == ticks_.next()) return;
    tick_armed_ = true;
    const auto wait = ++tick_wait_;
    ticker_.expires_at(ticks_.next());
    ticker_.async_wait([self = shared_from_this(), wait](const boost::system::error_code& error) {
      // Setting a new expiry cancels the old wait, but its handler still runs. If wait 4 was
      // replaced by wait 5, handler 4 sees the number 5 and returns, without clearing the
      // `tick_armed_` that now belongs to wait 5.
      if (wait != self->tick_wait_) return;
      self->tick_armed_ = false;
      if (error || self->ended_ || self->busy_) return;
      self->busy_ = true;
      self->transport_->abandon_receive();
      self->tick();
    });
  }

  void drop_tick_wait() {
    ++tick_wait_;
    tick_armed_ = false;
    ticker_.cancel();
  }

  void tick() {
    ticks_.advance();
    apply(engine_.tick(Clock::now()));
  }

  void hand_to_pool(AppCall call) {
    auto work = [mailbox = mailbox_, hooks = bridge_->hooks, call = std::move(call),
                 weak = weak_from_this()]() mutable {
      auto result = run_call(call, *hooks);
      // The call and the hooks are released on the pool thread before the result is delivered, so
      // nothing they own lingers here while the session moves on.
      call = nullptr;
      hooks.reset();
      (void)mailbox->deliver([weak, result = std::move(result)]() mutable {
        if (const auto self = weak.lock(); self != nullptr && !self->ended_)
          self->apply(self->engine_.app_result(std::move(result)));
      });
    };
    // `busy_` stays true until the result is applied, so no other event is handled in the
    // meantime. If the pool refuses the work, the engine gets the empty result at once and the
    // session goes on.
    if (!pool_->post(std::move(work))) apply(engine_.app_result(std::nullopt));
  }

  void finish(std::string reason) {
    if (ended_) return;
    // Set first, so anything the cancellations below set off finds the session ended and returns.
    // It also makes a second `finish` do nothing, so `done_` is called just once.
    ended_ = true;
    mailbox_->close();
    if (channel_) channel_->on_placed(nullptr);
    transport_->abandon_receive();
    ticker_.cancel();
    keep_alive_.cancel();
    done_(std::move(reason));
  }

  std::shared_ptr<BridgeShared> bridge_;
  SessionEngine engine_;
  std::shared_ptr<stream::StreamChannel> channel_;
  std::shared_ptr<WebSocketTransport> transport_;
  boost::asio::steady_timer keep_alive_;
  boost::asio::steady_timer ticker_;
  std::shared_ptr<SessionMailbox> mailbox_;
  std::shared_ptr<platform::TaskPool> pool_;
  SessionDone done_;
  std::deque<std::string> outbox_;
  std::optional<AppCall> call_;
  std::optional<std::string> end_;
  std::optional<core::Result<core::json::Value>> early_;
  bool ended_ = false;
  bool busy_ = true;  // handling an event; false only while a pass waits
  SessionTicker ticks_{tick_period};
  std::uint64_t tick_wait_ = 0;
  bool tick_armed_ = false;  // the wait numbered `tick_wait_` is pending
  std::minstd_rand random_{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick_{0, source_count - 1};
};

}  // namespace

void run_browser_session(SocketSession session, SessionDone done, std::shared_ptr<platform::TaskPool> pool,
                         std::optional<LocalContext> local) {
  std::make_shared<SessionDriver>(std::move(session), std::move(done), std::move(pool), std::move(local))->start();
}

BrowserSession browser_session(std::shared_ptr<platform::TaskPool> pool) {
  return [pool = std::move(pool)](SocketSession session, SessionDone done) {
    // Taken out first, because the next line moves the whole `session` and the order in which
    // arguments are evaluated is not fixed. `pool` is copied there, since this function serves
    // many connections.
    auto local = std::move(session.local);
    run_browser_session(std::move(session), std::move(done), pool, std::move(local));
  };
}

}  // namespace browser_bridge::server
