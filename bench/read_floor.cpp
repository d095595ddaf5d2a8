// The floors that bench/ipc_bench.py prints its figures beside: a plain
// strict read of a file, and bytes read from a socket and strictly read.
//
//   read_floor file <path>            the seconds of reading the file and
//                                     its strict read, on one line (once: a
//                                     second round would find its memory
//                                     ready, as a starting program does not)
//   read_floor socket                 prints its loopback port, then for each
//                                     connection reads up to the sender's
//                                     shutdown, strictly reads the bytes and
//                                     answers one byte ("1" read, "0" not)

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"

namespace {

constexpr std::size_t any_size = std::size_t{1} << 30;

bool strictly_read(std::string_view text) { return core::json::read(text, any_size).ok(); }

int time_file(const char* path) {
  const auto began = std::chrono::steady_clock::now();
  const auto file = core::files::read_limited(path, any_size);
  if (file.outcome != core::files::LimitedRead::Outcome::text || !strictly_read(file.text)) return 1;
  std::printf("%.6f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  return 0;
}

void answer(int connection) {
  std::string bytes;
  char piece[64 * 1024];
  for (;;) {
    const auto got = ::read(connection, piece, sizeof piece);
    if (got <= 0) break;
    bytes.append(piece, static_cast<std::size_t>(got));
  }
  const char verdict = strictly_read(bytes) ? '1' : '0';
  (void)::write(connection, &verdict, 1);
}

int serve() {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    return 1;
  std::printf("%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
  std::fflush(stdout);
  for (;;) {
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) return 1;
    answer(connection);
    ::close(connection);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "file" && argc == 3) return time_file(argv[2]);
  if (mode == "socket" && argc == 2) return serve();
  std::fprintf(stderr, "usage: read_floor file <path> | read_floor socket\n");
  return 2;
}
