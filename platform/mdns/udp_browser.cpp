#include "platform/mdns/udp_browser.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/files/atomic_write.hpp"
#include "platform/mdns/service_browse.hpp"
#include "platform/threads/thread_name.hpp"

namespace platform::mdns {
namespace {

constexpr std::uint16_t mdns_port = 5353;
constexpr const char* mdns_group = "224.0.0.251";
// The longest the thread sleeps between looks at expired records.
constexpr std::uint64_t longest_wait_ms = 1000;

std::uint64_t now_ms() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

core::Unexpected<core::Failure> os_failure(int error_number) {
  return core::fail(core::files::os_error_text(error_number));
}

// The addresses of the IPv4 interfaces that are up and take multicast.
std::vector<in_addr> multicast_interfaces() {
  std::vector<in_addr> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
    if ((i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_MULTICAST) == 0) continue;
    out.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr);
  }
  ::freeifaddrs(list);
  return out;
}

// Binds the mDNS port beside other responders on this machine; when none
// lets us share it, any port: responders then answer us by unicast, and
// only their unsolicited announcements are missed.
bool bind_socket(int fd) {
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(mdns_port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) return true;
  any.sin_port = 0;
  return ::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0;
}

class UdpBrowser final : public MdnsBrowser {
 public:
  ~UdpBrowser() override { shutdown(); }

  core::Result<std::shared_ptr<EventChannel>> browse(std::string_view service_type) override {
    if (thread_.joinable() || stopped_) return core::fail("mDNS browse already started");
    CORE_CHECK(open_socket());
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) return os_failure(errno);
    events_ = std::make_shared<EventChannel>(browse_channel_capacity);
    thread_ = std::thread([this, browse = ServiceBrowse(std::string(service_type), now_ms())]() mutable {
      name_this_thread("divadi-mdns");
      run(browse);
    });
    return events_;
  }

  void shutdown() override {
    stopped_ = true;
    if (thread_.joinable()) {
      stop_.store(true);
      const std::uint64_t one = 1;
      (void)::write(wake_, &one, sizeof one);
      thread_.join();
    }
    if (events_) events_->close();
    for (int* fd : {&socket_, &wake_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

 private:
  core::Result<void> open_socket() {
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket_ < 0) return os_failure(errno);
    if (!bind_socket(socket_)) return os_failure(errno);
    const unsigned char ttl = 255;  // RFC 6762: 255, so receivers can tell a local sender
    const unsigned char loop = 1;   // responders on this machine count too
    ::setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    ::setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    for (const auto& address : multicast_interfaces()) {
      ip_mreq join{};
      ::inet_pton(AF_INET, mdns_group, &join.imr_multiaddr);
      join.imr_interface = address;
      if (::setsockopt(socket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0) interfaces_.push_back(address);
    }
    if (interfaces_.empty()) return core::fail("no interface takes multicast");
    return core::ok();
  }

  void send_query(const std::vector<std::uint8_t>& query) {
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(mdns_port);
    ::inet_pton(AF_INET, mdns_group, &group.sin_addr);
    for (const auto& address : interfaces_) {
      ::setsockopt(socket_, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof address);
      (void)::sendto(socket_, query.data(), query.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&group),
                     sizeof group);
    }
  }

  void deliver(std::vector<BrowseEvent> events) {
    for (auto& e : events) (void)events_->try_send(std::move(e));
  }

  void read_datagrams(ServiceBrowse& browse) {
    std::vector<std::uint8_t> buffer(max_message_bytes + 1);
    for (;;) {
      const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), MSG_DONTWAIT);
      if (n < 0) return;  // drained, or an error that the next round sees again
      deliver(browse.on_datagram(std::span(buffer.data(), static_cast<std::size_t>(n)), now_ms()));
    }
  }

  void run(ServiceBrowse& browse) {
    while (!stop_.load()) {
      const auto now = now_ms();
      if (now >= browse.next_query_ms()) send_query(browse.take_query(now));
      deliver(browse.expire(now));
      const auto wait = std::min(browse.next_query_ms() - std::min(browse.next_query_ms(), now_ms()), longest_wait_ms);
      pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(wait)) > 0 && (fds[0].revents & POLLIN) != 0) read_datagrams(browse);
    }
  }

  int socket_ = -1;
  int wake_ = -1;
  std::vector<in_addr> interfaces_;
  std::shared_ptr<EventChannel> events_;
  std::atomic<bool> stop_{false};
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<MdnsBrowser> make_udp_browser() { return std::make_unique<UdpBrowser>(); }

}  // namespace platform::mdns
