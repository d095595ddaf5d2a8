// One encrypted session on loopback: the throughput of 7 MiB messages and
// the round trip of a 100-byte message, each beside its floor measured in the
// same run. Throughput's floor is OpenSSL's own ChaCha20-Poly1305 sealing and
// opening the same bytes in one piece; the round trip's is a bare TCP socket
// carrying the same 100 bytes there and back. `ratio` says how many times the
// floor the session takes (the median of runs taken back to back with the
// floor's); `floor_ms` and `floor_us` are the floor's own time. `socket_ms`
// is what the same 7 MiB take through a bare socket, without any cipher: the
// share of the session's time that the socket alone costs; `cipher_us` is
// the other way round for the round trip: its four seals and opens without
// any socket. A store's package, sealed from its many pieces, is measured
// beside the same text sealed joined.
//
// A session lives 15 s, so each measurement opens its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

#include <openssl/evp.h>
#include <sys/socket.h>

#include "bench/save_floor.hpp"
#include "bench/store_fixture.hpp"
#include "core/json/piece_text.hpp"
#include "network/tests/loopback.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/pieces.hpp"
#include "network/wire/session.hpp"

namespace {

using namespace network;
using bench::seconds_per_run;

// A session whose far end answers every message with the reply that
// `answer` makes of it, until the session ends.
class EchoSession {
 public:
  template <class Answer>
  explicit EchoSession(Answer answer) {
    auto [client, server] = test::tcp_pair();
    const wire::Key key{0x5e};
    auto far = std::async(std::launch::async, [&, s = std::move(server)]() mutable {
      return wire::open_session(std::move(s), key, false, wire::labels::band_session);
    });
    auto near = wire::open_session(std::move(client), key, true, wire::labels::band_session);
    auto far_session = far.get();
    assert(near.ok() && far_session.ok());
    near_ = std::make_unique<wire::WireSession>(std::move(near).value());
    echo_ = std::thread([s = std::move(far_session).value(), answer]() mutable {
      for (;;) {
        auto text = wire::receive_text(s);
        if (!text || !wire::send_text(s, answer(*text))) return;
      }
    });
  }
  ~EchoSession() {
    near_.reset();  // closes the socket, which ends the echo loop
    echo_.join();
  }
  wire::WireSession& session() { return *near_; }

 private:
  std::unique_ptr<wire::WireSession> near_;
  std::thread echo_;
};

const std::string& large_text() {
  static const std::string text = "\"" + std::string(wire::max_message - 2, 'm') + "\"";
  return text;
}

void send_large(EchoSession& echo) {
  const bool sent = wire::send_text(echo.session(), large_text()).ok();
  const bool acknowledged = wire::receive_text(echo.session()).ok();
  assert(sent && acknowledged);
  benchmark::DoNotOptimize(sent && acknowledged);
}

void raw_chacha_both_ways() {
  static std::vector<unsigned char> sealed(large_text().size() + 16), opened(large_text().size());
  const unsigned char key[32] = {1}, nonce[12] = {};
  int length = 0;
  EVP_CIPHER_CTX* seal = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(seal, EVP_chacha20_poly1305(), nullptr, key, nonce);
  EVP_EncryptUpdate(seal, sealed.data(), &length, reinterpret_cast<const unsigned char*>(large_text().data()),
                    static_cast<int>(large_text().size()));
  EVP_EncryptFinal_ex(seal, sealed.data() + length, &length);
  EVP_CIPHER_CTX_ctrl(seal, EVP_CTRL_AEAD_GET_TAG, 16, sealed.data() + large_text().size());
  EVP_CIPHER_CTX_free(seal);
  EVP_CIPHER_CTX* open = EVP_CIPHER_CTX_new();
  EVP_DecryptInit_ex(open, EVP_chacha20_poly1305(), nullptr, key, nonce);
  EVP_DecryptUpdate(open, opened.data(), &length, sealed.data(), static_cast<int>(large_text().size()));
  EVP_CIPHER_CTX_ctrl(open, EVP_CTRL_AEAD_SET_TAG, 16, sealed.data() + large_text().size());
  const bool authentic = EVP_DecryptFinal_ex(open, opened.data() + length, &length) == 1;
  EVP_CIPHER_CTX_free(open);
  assert(authentic);
  benchmark::DoNotOptimize(authentic);
}

// The cipher's own share of a round trip: the frame body of a message (its
// flag byte and text in one piece) sealed and opened, once each way, by
// contexts kept from message to message as a session keeps them, so that
// only the nonce is set anew.
class CipherRoundTrip {
 public:
  explicit CipherRoundTrip(std::string_view text)
      : plain_(1, 1), sealed_(1 + text.size() + wire::tag_bytes), opened_(1 + text.size()) {
    plain_.insert(plain_.end(), text.begin(), text.end());
    const unsigned char key[32] = {1}, nonce[12] = {};
    for (int encrypting = 0; encrypting < 2; ++encrypting) {
      contexts_[encrypting] = EVP_CIPHER_CTX_new();
      EVP_CipherInit_ex(contexts_[encrypting], EVP_chacha20_poly1305(), nullptr, key, nonce, encrypting);
    }
  }
  ~CipherRoundTrip() {
    for (EVP_CIPHER_CTX* context : contexts_) EVP_CIPHER_CTX_free(context);
  }
  void run() {
    for (int way = 0; way < 2; ++way) {
      const bool authentic = seal_and_open();
      assert(authentic);
      benchmark::DoNotOptimize(authentic);
    }
  }

 private:
  bool seal_and_open() {
    unsigned char nonce[12] = {};
    std::memcpy(nonce + 4, &counter_, sizeof counter_);
    ++counter_;
    const auto size = static_cast<int>(plain_.size());
    unsigned char* tag = sealed_.data() + size;
    int length = 0;
    EVP_CIPHER_CTX* seal = contexts_[1];
    EVP_EncryptInit_ex(seal, nullptr, nullptr, nullptr, nonce);
    EVP_EncryptUpdate(seal, sealed_.data(), &length, plain_.data(), size);
    EVP_EncryptFinal_ex(seal, tag, &length);
    EVP_CIPHER_CTX_ctrl(seal, EVP_CTRL_AEAD_GET_TAG, 16, tag);
    EVP_CIPHER_CTX* open = contexts_[0];
    EVP_DecryptInit_ex(open, nullptr, nullptr, nullptr, nonce);
    EVP_DecryptUpdate(open, opened_.data(), &length, sealed_.data(), size);
    EVP_CIPHER_CTX_ctrl(open, EVP_CTRL_AEAD_SET_TAG, 16, tag);
    return EVP_DecryptFinal_ex(open, opened_.data() + size, &length) == 1;
  }

  std::vector<unsigned char> plain_, sealed_, opened_;
  EVP_CIPHER_CTX* contexts_[2] = {};
  std::uint64_t counter_ = 0;
};

// The bare floor: a request over a plain loopback TCP connection, in writes
// of a session frame's size, and the first bytes of it back as the reply,
// each end in the socket's own blocking calls.
class BareEcho {
 public:
  BareEcho(std::size_t request, std::size_t reply) : request_(request), reply_(reply) {
    auto [client, server] = test::tcp_pair();
    near_ = std::move(client);
    echo_ = std::thread([this, s = std::move(server)] {
      std::vector<char> buffer(request_);
      while (::recv(s.get(), buffer.data(), request_, MSG_WAITALL) == static_cast<ssize_t>(request_))
        ::send(s.get(), buffer.data(), reply_, MSG_NOSIGNAL);
    });
  }
  ~BareEcho() {
    ::shutdown(near_.get(), SHUT_RDWR);
    echo_.join();
  }
  void round_trip(std::string_view request) {
    constexpr std::size_t frame = 2 + wire::piece_data + 1 + wire::tag_bytes;
    for (std::size_t at = 0; at < request.size(); at += frame)
      ::send(near_.get(), request.data() + at, std::min(frame, request.size() - at), MSG_NOSIGNAL);
    std::vector<char> buffer(reply_);
    const bool fine = ::recv(near_.get(), buffer.data(), reply_, MSG_WAITALL) == static_cast<ssize_t>(reply_);
    assert(fine);
    benchmark::DoNotOptimize(fine);
  }

 private:
  std::size_t request_;
  std::size_t reply_;
  network::wire::Socket near_;
  std::thread echo_;
};

void BM_SessionLargeMessage(benchmark::State& state) {
  EchoSession echo([](std::string_view) { return std::string("1"); });
  for (auto _ : state) send_large(echo);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * large_text().size()));
  EchoSession fresh([](std::string_view) { return std::string("1"); });
  state.counters["ratio"] = bench::median_ratio([&] { send_large(fresh); }, raw_chacha_both_ways);
  state.counters["floor_ms"] = seconds_per_run(raw_chacha_both_ways) * 1e3;
  BareEcho bare(large_text().size(), 1);
  state.counters["socket_ms"] = seconds_per_run([&] { bare.round_trip(large_text()); }) * 1e3;
}

const std::string small_text = "\"" + std::string(98, 's') + "\"";  // 100 bytes

void round_trip(EchoSession& echo) {
  const bool fine = wire::send_text(echo.session(), small_text).ok() && wire::receive_text(echo.session()).ok();
  assert(fine);
  benchmark::DoNotOptimize(fine);
}

// Round trips are timed in batches, so that one late wake-up of a loaded
// machine weighs little.
constexpr int round_trips_per_run = 200;

void BM_SessionRoundTrip100Bytes(benchmark::State& state) {
  EchoSession echo([](std::string_view text) { return text; });
  for (auto _ : state) round_trip(echo);
  EchoSession fresh([](std::string_view text) { return text; });
  BareEcho bare(small_text.size(), small_text.size());
  auto session_batch = [&] {
    for (int i = 0; i < round_trips_per_run; ++i) round_trip(fresh);
  };
  auto bare_batch = [&] {
    for (int i = 0; i < round_trips_per_run; ++i) bare.round_trip(small_text);
  };
  state.counters["ratio"] = bench::median_ratio(session_batch, bare_batch, 21);
  state.counters["floor_us"] = seconds_per_run(bare_batch) * 1e6 / round_trips_per_run;
  CipherRoundTrip cipher(small_text);
  state.counters["cipher_us"] = seconds_per_run([&] {
                                  for (int i = 0; i < round_trips_per_run; ++i) cipher.run();
                                }) * 1e6 / round_trips_per_run;
}

// A band session's package goes out as the pieces of its store's text (a
// revision's kept text, the punctuation between): 2,000 songs of 600 bytes
// of lyrics sealed frame by frame, beside OpenSSL sealing the same text,
// joined, in frames of the same size.
void BM_SealStorePieces(benchmark::State& state) {
  static const core::sync::Store store = bench::song_store(2'000, 600);
  core::json::PieceText text;
  core::sync::append_store_text(text, store);
  const std::vector<std::string_view> pieces = text.views();
  const std::string joined = text.text();
  noise::CipherPair keys;
  keys.first.initialize_key(wire::Key{0x5e});
  keys.second.initialize_key(wire::Key{0x5f});
  wire::Transport transport(std::move(keys), true);
  std::vector<std::uint8_t> room(1 + wire::piece_data + wire::tag_bytes);
  const auto seal_pieces = [&] {
    auto message = wire::OutgoingMessage::of(pieces);
    assert(message.ok());
    while (!message->done()) benchmark::DoNotOptimize(message->next(transport, room).ok());
  };
  EVP_CIPHER_CTX* raw = EVP_CIPHER_CTX_new();
  const unsigned char key[32] = {0x5e}, nonce[12] = {};
  EVP_EncryptInit_ex(raw, EVP_chacha20_poly1305(), nullptr, key, nonce);
  const auto seal_joined = [&] {
    for (std::size_t at = 0; at < joined.size(); at += wire::piece_data) {
      int length = 0;
      const auto n = static_cast<int>(std::min(wire::piece_data, joined.size() - at));
      EVP_EncryptInit_ex(raw, nullptr, nullptr, nullptr, nonce);
      EVP_EncryptUpdate(raw, room.data(), &length, reinterpret_cast<const unsigned char*>(joined.data()) + at, n);
      EVP_EncryptFinal_ex(raw, room.data() + length, &length);
      EVP_CIPHER_CTX_ctrl(raw, EVP_CTRL_AEAD_GET_TAG, 16, room.data() + n);
    }
  };
  for (auto _ : state) seal_pieces();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * joined.size()));
  state.counters["ratio"] = bench::median_ratio(seal_pieces, seal_joined);
  state.counters["floor_ms"] = seconds_per_run(seal_joined) * 1e3;
  state.counters["pieces"] = static_cast<double>(pieces.size());
  EVP_CIPHER_CTX_free(raw);
}

BENCHMARK(BM_SessionLargeMessage)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SealStorePieces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionRoundTrip100Bytes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
