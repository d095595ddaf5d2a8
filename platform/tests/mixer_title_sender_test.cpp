#include "platform/net/mixer_title_sender.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A UDP socket on 127.0.0.1 with a free port, standing in for the mixer app.
class Receiver {
 public:
  Receiver() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port_ = ntohs(address.sin_port);
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { ::close(fd_); }

  [[nodiscard]] std::uint16_t port() const { return port_; }

  // The next datagram within a second and where it came from; empty when
  // none came.
  std::string receive(sockaddr_in& from) {
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, 1000) != 1) return {};
    std::string buffer(70'000, '\0');
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
    buffer.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return buffer;
  }

 private:
  int fd_;
  std::uint16_t port_ = 0;
};

// One datagram arrives whole, sent from 127.0.0.1 from a port of its own.
TEST(MixerTitleSender, SendsOneDatagramFromLoopback) {
  Receiver mixer;
  ASSERT_NE(mixer.port(), 0);
  const std::string datagram("/mixlane/song\0\0\0,s\0\0abc\0", 24);
  EXPECT_EQ(platform::MixerTitleSender(mixer.port()).send(datagram), std::nullopt);
  sockaddr_in from{};
  EXPECT_EQ(mixer.receive(from), datagram);
  EXPECT_EQ(ntohl(from.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_NE(ntohs(from.sin_port), mixer.port());
}

// A datagram the system will not send (larger than UDP allows) gives the
// link's own warning.
TEST(MixerTitleSender, FailedSendIsTheLinkWarning) {
  Receiver mixer;
  EXPECT_EQ(platform::MixerTitleSender(mixer.port()).send(std::string(70'000, 'x')),
            "Lokale Mixlane-koppeling kon niet versturen");
}

// Runs in a child that may open no file at all, and writes the sender's
// warning to the error output for the parent to read. The sender is made
// before the limit: under UndefinedBehaviorSanitizer the first type check
// of an object opens a pipe, which the limit would refuse.
[[noreturn]] void send_without_descriptors() {
  platform::MixerTitleSender sender(9);
  const rlimit none{0, 0};
  ::setrlimit(RLIMIT_NOFILE, &none);
  const auto warning = sender.send("x");
  std::fputs(warning.value_or("no warning").c_str(), stderr);
  std::_Exit(0);
}

// Without a socket to open, the warning is the system's text for the error.
TEST(MixerTitleSenderDeathTest, NoSocketGivesTheSystemText) {
  EXPECT_EXIT(send_without_descriptors(), ::testing::ExitedWithCode(0), "Too many open files \\(os error 24\\)");
}

}  // namespace
