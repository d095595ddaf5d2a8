/*
 * Carries one command to the recorder app and judges the single datagram that comes back. Each
 * exchange has its own socket and a fresh random id, which `request_text` writes and `read_reply`
 * demands back. One deadline, set after the send, covers every pass of the waiting loop.
 */
#include "output/samples/recorder_exchange.hpp"

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "output/routes/messages.hpp"

namespace output::samples {
namespace {

namespace msg = messages;
using core::json::Value;
using Clock = std::chrono::steady_clock;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

// Whole milliseconds until `deadline`, rounded up; 0 once it has passed.
int milliseconds_left(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // With 0.3 ms left this gives 1; rounding down would give 0, which the caller takes as a passed
  // deadline.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace

std::string request_text(Value command, const std::string& id) {
  command["protocol"] = std::string(sample_protocol);
  command["id"] = id;
  return core::json::canonical_text(command);
}

core::Result<Value> read_reply(const Datagram& datagram, const std::string& id) {
  // The sender is checked before any of its bytes are parsed.
  if (!is_loopback_ipv4(datagram.address) || datagram.port != recorder_sample_port)
    return refuse(msg::unexpected_reply);
  auto reply = core::json::read(datagram.bytes, reply_buffer_bytes);
  if (!reply) return refuse(msg::reply_invalid);
  const auto* reply_id = core::json::text_member(*reply, "id");
  const auto* protocol = core::json::text_member(*reply, "protocol");
  if (reply_id == nullptr || *reply_id != id || protocol == nullptr || *protocol != sample_protocol)
    return refuse(msg::reply_of_other_command);
  // An error text wins over a `value` in the same reply.
  if (const auto* error = core::json::text_member(*reply, "error")) return core::fail(*error);
  const auto value = reply->find("value");
  return value == reply->end() ? Value() : *value;
}

core::Result<Value> send_recorder_command(Value command, core::text::PlatformInputs& inputs) {
  // Port 0 lets the system pick a free port.
  auto socket = bind_loopback_udp(loopback_ipv4, 0);
  if (!socket) return refuse(msg::no_sample_socket);
  // Keeps `receive` from blocking past the deadline if a datagram reported as readable is gone by
  // then.
  CORE_CHECK(socket->make_nonblocking());
  const std::string id = core::text::random_uuid_text(inputs);
  if (!socket->send_to_loopback(recorder_sample_port, request_text(std::move(command), id)))
    return refuse(msg::open_recorder);
  const auto deadline = Clock::now() + reply_wait;
  for (;;) {
    const int left = milliseconds_left(deadline);
    if (left == 0) return refuse(msg::recorder_silent);
    const auto readable = socket->wait_readable(left);
    if (!readable) return refuse(msg::recorder_silent);
    if (!*readable) continue;
    auto datagram = socket->receive(reply_buffer_bytes);
    // The first datagram ends the exchange even when `read_reply` refuses it.
    if (datagram) return read_reply(*datagram, id);
    // Other receive errors only cost time: the loop waits again for what is left of the same 900
    // ms.
    if (datagram.error() == ReceiveError::failed) return refuse(msg::recorder_silent);
  }
}

}  // namespace output::samples
