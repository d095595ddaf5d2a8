/*
 * Reads a reply body piece by piece from a curl transfer that moves only while a caller waits in
 * it. Client::open builds the State and runs it until the head has arrived; read and read_for then
 * run it until body bytes wait, and take them from the front of transfer.response.body. All
 * waiting goes through run_until, which also resumes a paused transfer. Once the transfer ends,
 * ended stays true and error says whether it broke off.
 */
#include "network/https/body_reader.hpp"

#include <algorithm>
#include <cstring>

#include "network/https/curl_request.hpp"

namespace network::https {
namespace {

// Enough to fill one read of a file writer without holding a body.
constexpr std::size_t waiting_bytes = 65'536;

}  // namespace

struct BodyReader::State {
  // Takes its own settings, request and share of the pool, so a reader can outlive the Client and
  // Request it came from.
  State(ClientSettings client_settings, std::shared_ptr<detail::Pool> client_pool, Request sent)
      : settings(std::move(client_settings)), pool(std::move(client_pool)), request(std::move(sent)) {
    transfer.streamed = true;
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Declared in the order they must outlive each other: the share outlives
  // the handle, the handle its driver, the request the transfer's record.
  ClientSettings settings;
  std::shared_ptr<detail::Pool> pool;
  Request request;
  detail::CurlHandle handle;
  detail::Transfer transfer{request, waiting_bytes, {}};
  detail::Multi multi;
  Response head;
  bool ended = false;
  // Empty after a clean end. It is never cleared, so each read after a break reports it again.
  std::optional<Error> error;

  std::optional<Error> start();
  // Moves the transfer on until `ready` holds, the transfer has ended or
  // `until` has passed.
  template <class Ready>
  void run_until(Ready ready, std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);
  void end(CURLcode code);
};

std::optional<Error> BodyReader::State::start() {
  if (auto failed = detail::prepare(handle, settings, *pool, request, transfer)) return failed;
  if (!multi.add(handle.curl)) return detail::failure(ErrorKind::setup, "no transfer").error;
  run_until([this] { return transfer.head_seen; });
  // A transfer that broke off after its head is not refused here: the reader is still handed out,
  // and read gives the error after the bytes that came.
  if (transfer.stopped || transfer.cancelled || !transfer.head_seen)
    return error ? error : detail::failure(ErrorKind::no_response, "no reply").error;
  // Only status and headers are copied; body bytes that came along with them stay in the transfer
  // for read.
  head.status = transfer.response.status;
  head.raw_headers = transfer.response.raw_headers;
  // It has been called; what it refers to need not outlive `open`.
  request.on_head = nullptr;
  return std::nullopt;
}

template <class Ready>
void BodyReader::State::run_until(Ready ready, std::optional<std::chrono::steady_clock::time_point> until) {
  using std::chrono::milliseconds;
  // The condition is tested before anything moves, so bytes already waiting are served without
  // touching the network.
  while (!ended && !ready()) {
    if (transfer.paused) {
      // Resuming hands the held piece over before it returns.
      transfer.paused = false;
      // The flag is cleared before this call because the transfer may pause again during it;
      // clearing it afterwards would lose that.
      curl_easy_pause(handle.curl, CURLPAUSE_CONT);
      // Back to the test: the held piece may be all the caller needs, and waiting on sockets now
      // would delay it.
      continue;
    }
    // This local is curl's result code and hides the member of the same name, which end() sets.
    if (const auto ended = detail::advance(multi, *settings.stop, transfer)) return end(*ended);
    if (ready()) return;
    auto wait = milliseconds(detail::longest_wait_ms);
    if (until) {
      // Rounded up, so 0.4 ms left still waits 1 ms instead of counting as expired.
      const auto left = std::chrono::ceil<milliseconds>(*until - std::chrono::steady_clock::now());
      if (left <= milliseconds::zero()) return;
      wait = std::min(wait, left);
    }
    detail::wait_for_sockets(multi, *settings.stop, static_cast<int>(wait.count()));
  }
}

void BodyReader::State::end(CURLcode code) {
  ended = true;
  error = detail::transfer_error(handle.curl, code, transfer);
}

BodyReader::BodyReader(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Defined here, where State is complete, as unique_ptr needs that to delete it.
BodyReader::~BodyReader() = default;

const Response& BodyReader::head() const { return state_->head; }

core::Expected<std::size_t, Error> BodyReader::read(std::span<char> buffer) {
  State& state = *state_;
  std::string& waiting = state.transfer.response.body;
  state.run_until([&] { return !waiting.empty(); });
  // With no deadline given, still empty means the transfer has ended.
  if (waiting.empty()) {
    if (state.error) return core::unexpected(*state.error);
    return std::size_t{0};
  }
  const std::size_t n = std::min(buffer.size(), waiting.size());
  std::memcpy(buffer.data(), waiting.data(), n);
  // Makes room, but a paused transfer resumes only in a later run_until. With 65,536 bytes waiting
  // and a 16,384 buffer, 49,152 stay and the next read returns at once.
  waiting.erase(0, n);
  return n;
}

core::Expected<std::optional<std::size_t>, Error> BodyReader::read_for(std::span<char> buffer,
                                                                       std::chrono::milliseconds wait) {
  State& state = *state_;
  if (state.transfer.response.body.empty() && !state.ended) {
    state.run_until([&] { return !state.transfer.response.body.empty(); }, std::chrono::steady_clock::now() + wait);
    if (state.transfer.response.body.empty() && !state.ended) return std::optional<std::size_t>();
  }
  // Cannot wait here: either bytes are present or the transfer has ended.
  CORE_TRY(const auto n, read(buffer));
  return std::optional<std::size_t>(n);
}

core::Expected<std::unique_ptr<BodyReader>, Error> Client::open(const Request& request) const {
  auto state = std::make_unique<BodyReader::State>(settings_, pool_, request);
  if (auto error = state->start()) return core::unexpected(std::move(*error));
  return std::make_unique<BodyReader>(std::move(state));
}

}  // namespace network::https
