/*
 * Runs one service browse on a background thread and feeds its events into a channel. `browse`
 * opens the socket, joins the group, creates the wake descriptor and the channel, and only then
 * starts the thread, which uses them without a lock. The thread loops over sending due queries,
 * expiring records and polling for datagrams, and it alone touches the protocol state. `shutdown`
 * wakes and joins the thread before it closes anything the thread uses.
 */
#include "platform/mdns/udp_browser.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

#include "core/files/atomic_write.hpp"
#include "platform/mdns/messages.hpp"
#include "platform/mdns/multicast_socket.hpp"
#include "platform/mdns/service_browse.hpp"
#include "platform/threads/thread_name.hpp"

namespace platform::mdns {
namespace {

// The longest the thread sleeps between looks at expired records.
constexpr std::uint64_t longest_wait_ms = 1000;

class UdpBrowser final : public MdnsBrowser {
 public:
  // The thread holds a raw pointer to this object, so it must be joined before the members go.
  ~UdpBrowser() override { shutdown(); }

  core::Result<std::shared_ptr<EventChannel>> browse(std::string_view service_type) override {
    // One browse per object: `stopped_` is never reset, so a browse after `shutdown` is refused
    // too.
    if (thread_.joinable() || stopped_) return core::fail(messages::browse_already_started);
    CORE_CHECK(open_socket());
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return core::fail(core::files::os_error_text(errno));
    events_ = std::make_shared<EventChannel>(browse_channel_capacity);
    thread_ = std::thread([this, browse = ServiceBrowse(std::string(service_type), monotonic_ms())]() mutable {
      name_this_thread("divadi-mdns");
      run(browse);
    });
    return events_;
  }

  void shutdown() override {
    stopped_ = true;
    if (thread_.joinable()) {
      // The flag must be set before the write, or the thread could wake, see no stop and poll
      // again. Without the write it could sleep on for up to a second.
      stop_.store(true);
      const std::uint64_t one = 1;
      (void)::write(wake_, &one, sizeof one);
      thread_.join();
    }
    if (events_) events_->close();
    socket_.close();
    if (wake_ >= 0) ::close(wake_);
    // Marks the descriptor as closed, so that a second call, such as the destructor's, does not
    // close it again.
    wake_ = -1;
  }

 private:
  core::Result<void> open_socket() {
    CORE_TRY(socket_, open_mdns_socket(false));
    for (const auto& i : multicast_interfaces())
      if (join_group(socket_.get(), i.index)) interfaces_.push_back(i.index);
    // Interfaces that refuse the join are skipped; the browse fails only when none is left.
    if (interfaces_.empty()) return core::fail(messages::no_multicast_interface);
    return core::ok();
  }

  void send_query(const std::vector<std::uint8_t>& query) {
    for (const int index : interfaces_) send_to_group(socket_.get(), query, index);
  }

  void deliver(std::vector<BrowseEvent> events) {
    // The result is dropped, so an event the channel does not take is lost and the thread carries
    // on.
    for (auto& e : events) (void)events_->try_send(std::move(e));
  }

  void read_datagrams(ServiceBrowse& browse) {
    // The spare byte makes an oversized datagram show a size above the limit instead of being cut
    // to one that seems to fit.
    std::vector<std::uint8_t> buffer(max_message_bytes + 1);
    while (const auto datagram = receive_datagram(socket_.get(), buffer))
      deliver(browse.on_datagram(std::span(buffer.data(), datagram->size), monotonic_ms()));
  }

  void run(ServiceBrowse& browse) {
    while (!stop_.load()) {
      const auto now = monotonic_ms();
      if (now >= browse.next_query_ms()) send_query(browse.take_query(now));
      deliver(browse.expire(now));
      const auto wait =
          std::min(browse.next_query_ms() - std::min(browse.next_query_ms(), monotonic_ms()), longest_wait_ms);
      // The inner minimum in the wait keeps the unsigned subtraction from wrapping: due at 5,000
      // and now 5,200 gives 0. Due at 5,000 and now 4,400 gives 600 ms.
      pollfd fds[2] = {{socket_.get(), POLLIN, 0}, {wake_, POLLIN, 0}};
      // The wake descriptor needs no reading, since the loop condition sees `stop_` right after.
      if (::poll(fds, 2, static_cast<int>(wait)) > 0 && (fds[0].revents & POLLIN) != 0) read_datagrams(browse);
    }
  }

  Socket socket_;
  int wake_ = -1;
  std::vector<int> interfaces_;  // the indexes of the interfaces that joined the group
  std::shared_ptr<EventChannel> events_;
  // Atomic because the thread reads it while `shutdown` writes it; `stopped_` is not used by the
  // thread.
  std::atomic<bool> stop_{false};
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<MdnsBrowser> make_udp_browser() { return std::make_unique<UdpBrowser>(); }

}  // namespace platform::mdns
