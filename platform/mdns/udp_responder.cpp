/*
 * Answers mDNS queries for registered services and feeds one optional browse, both from a single
 * background thread. Registering a service or starting a browse changes shared state under a
 * mutex, then writes to an eventfd that ends the thread's poll, so the change is picked up at
 * once. Each pass does the timed work first (interface check, announcements, browse queries,
 * expiry), then sleeps until the next deadline or datagram. A datagram is offered to the
 * registered services first and reaches the browse only when they give no answer. Shutdown joins
 * the thread before it sends goodbyes and closes the descriptors.
 */
#include "platform/mdns/udp_responder.hpp"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>

#include "core/files/atomic_write.hpp"
#include "platform/mdns/messages.hpp"
#include "platform/mdns/multicast_socket.hpp"
#include "platform/mdns/service_browse.hpp"
#include "platform/mdns/service_responder.hpp"
#include "platform/threads/thread_name.hpp"

namespace platform::mdns {
namespace {

// The longest the thread sleeps: it looks at the interfaces and at expired
// records this often.
constexpr std::uint64_t longest_wait_ms = 1000;

class UdpResponder final : public MdnsResponder {
 public:
  ~UdpResponder() override { shutdown(); }

  // Sets up everything before the thread exists, so no lock is taken; after a failure the
  // destructor closes what was already opened.
  core::Result<void> start() {
    CORE_TRY(socket_, open_mdns_socket(true));
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return core::fail(core::files::os_error_text(errno));
    refresh_interfaces(monotonic_ms());
    if (interfaces_.empty()) return core::fail(messages::no_multicast_interface);
    thread_ = std::thread([this] {
      name_this_thread("divadi-mdns-r");
      run();
    });
    return core::ok();
  }

  core::Result<void> register_service(const ServiceRecord& record) override {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return core::fail("mDNS responder shut down");
      CORE_CHECK(services_.add(record, monotonic_ms()));
    }
    // Without this the first announcement could wait out the thread's current sleep, up to a
    // second.
    wake();
    return core::ok();
  }

  core::Result<void> unregister_service(std::string_view full_name) override {
    std::lock_guard lock(mutex_);
    const auto gone = services_.remove(full_name);
    if (!gone) return core::fail("mDNS service not registered");
    // Another service may still use this host; withdrawing its addresses would cut that one off
    // too, so the goodbye then carries none.
    const bool keep_addresses = services_.host_in_use(gone->host);
    for (const auto& i : interfaces_) {
      const auto addresses = keep_addresses ? std::span<const core::text::Ipv4>() : std::span(i.addresses);
      send_to_group(socket_.get(), build_announcement(std::span(&*gone, 1), addresses, true), i.index);
    }
    return core::ok();
  }

  core::Result<std::shared_ptr<EventChannel>> browse(std::string_view service_type) override {
    {
      std::lock_guard lock(mutex_);
      // `browse_` is not cleared again, so a responder gives out at most one channel.
      if (stopped_ || browse_) return core::fail(messages::browse_already_started);
      browse_.emplace(std::string(service_type), monotonic_ms());
      events_ = std::make_shared<EventChannel>(browse_channel_capacity);
    }
    wake();
    return events_;
  }

  // The flag makes a second call return at once. The mutex is released before the join, because
  // the thread takes it on each pass and could not finish otherwise.
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      if (stopped_) return;
      stopped_ = true;
    }
    if (thread_.joinable()) {
      stop_.store(true);
      wake();
      thread_.join();
    }
    // With the thread gone the state is read without the lock. Goodbyes must leave before the
    // socket closes.
    const auto services = services_.services();
    if (socket_.valid() && !services.empty()) {
      for (const auto& i : interfaces_)
        send_to_group(socket_.get(), build_announcement(services, i.addresses, true), i.index);
    }
    if (events_) events_->close();
    socket_.close();
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
  }

 private:
  void wake() {
    const std::uint64_t one = 1;
    if (wake_ >= 0) (void)::write(wake_, &one, sizeof one);
  }

  // Joins new interfaces; any change announces every service again.
  void refresh_interfaces(std::uint64_t now) {
    auto now_up = multicast_interfaces();
    // Known interfaces are not joined again. With {2} known and {2, 3} up, a failed join on 3
    // leaves {2}: nothing is announced again, and 3 is retried at the next check.
    std::erase_if(now_up, [&](const MulticastInterface& i) {
      const bool known = std::ranges::find(interfaces_, i.index, &MulticastInterface::index) != interfaces_.end();
      return !known && !join_group(socket_.get(), i.index);
    });
    if (now_up != interfaces_) services_.reannounce(now);
    interfaces_ = std::move(now_up);
    interfaces_checked_ms_ = now;
  }

  // The pointer leads into `interfaces_` and lasts only until a refresh replaces the list, so use
  // it under the same lock.
  const MulticastInterface* interface_of(int index) const {
    const auto found = std::ranges::find(interfaces_, index, &MulticastInterface::index);
    return found == interfaces_.end() ? nullptr : &*found;
  }

  // Needs `events_`, which is set together with `browse_` under the lock. An event the channel
  // refuses is dropped.
  void deliver(std::vector<BrowseEvent> events) {
    for (auto& e : events) (void)events_->try_send(std::move(e));
  }

  void announce(std::uint64_t now) {
    const auto due = services_.take_announcements(now);
    if (due.empty()) return;
    for (const auto& i : interfaces_)
      send_to_group(socket_.get(), build_announcement(due, i.addresses, false), i.index);
  }

  void handle(std::span<const std::uint8_t> bytes, const Datagram& d) {
    if (const auto* i = interface_of(d.interface_index)) {
      // In mDNS a source port other than 5353 marks a simple one-shot resolver, which expects
      // another form of reply.
      const bool legacy = ntohs(d.from.sin_port) != mdns_port;
      if (auto reply = services_.answer(bytes, i->addresses, legacy)) {
        if (reply->unicast) {
          send_to(socket_.get(), reply->bytes, d.from, i->index);
        } else {
          send_to_group(socket_.get(), reply->bytes, i->index);
        }
        return;
      }
    }
    if (browse_) deliver(browse_->on_datagram(bytes, monotonic_ms()));
  }

  void read_datagrams() {
    // The byte beyond the maximum lets an oversized datagram be told from one that just fits.
    std::vector<std::uint8_t> buffer(max_message_bytes + 1);
    while (const auto datagram = receive_datagram(socket_.get(), buffer))
      handle(std::span(buffer.data(), datagram->size), *datagram);
  }

  // One pass under the lock; gives how long to sleep.
  std::uint64_t step() {
    std::lock_guard lock(mutex_);
    auto now = monotonic_ms();
    if (now >= interfaces_checked_ms_ + longest_wait_ms) refresh_interfaces(now);
    announce(now);
    std::uint64_t next = std::min(services_.next_announcement_ms(), now + longest_wait_ms);
    if (browse_) {
      if (now >= browse_->next_query_ms()) {
        const auto query = browse_->take_query(now);
        for (const auto& i : interfaces_) send_to_group(socket_.get(), query, i.index);
      }
      deliver(browse_->expire(now));
      next = std::min(next, browse_->next_query_ms());
    }
    // Stops at zero: a deadline of 5000 with the clock at 5200 gives 0, not a huge unsigned
    // number. The clock is read again because the work above took time.
    return next - std::min(next, monotonic_ms());
  }

  void run() {
    while (!stop_.load()) {
      const auto wait = step();
      pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wake_, POLLIN, 0}};
      // A timeout and an interrupted poll both lead to the next pass, which does the work that is
      // due.
      if (::poll(fds, 2, static_cast<int>(wait)) <= 0) continue;
      if ((fds[1].revents & POLLIN) != 0) {
        // Reading resets the eventfd's counter, however many wakes it holds; left unread, it would
        // make poll return at once each time.
        std::uint64_t count = 0;
        (void)::read(wake_, &count, sizeof count);
      }
      if ((fds[0].revents & POLLIN) != 0) {
        std::lock_guard lock(mutex_);
        read_datagrams();
      }
    }
  }

  std::mutex mutex_;  // guards everything below but the thread and the flag
  ServiceResponder services_;
  std::optional<ServiceBrowse> browse_;
  std::shared_ptr<EventChannel> events_;
  std::vector<MulticastInterface> interfaces_;
  std::uint64_t interfaces_checked_ms_ = 0;
  bool stopped_ = false;
  Socket socket_;
  int wake_ = -1;
  // Read by the loop without the mutex; set before the wake, so the woken thread sees it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

core::Result<std::unique_ptr<MdnsResponder>> make_udp_responder() {
  auto responder = std::make_unique<UdpResponder>();
  CORE_CHECK(responder->start());
  return std::unique_ptr<MdnsResponder>(std::move(responder));
}

}  // namespace platform::mdns
