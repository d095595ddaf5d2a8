#pragma once
// Sample commands to the recorder app: one UDP datagram of JSON to its
// sample port on 127.0.0.1, and the first datagram back within 900 ms
// decides. A command is sent once and never again: whatever happens after
// it left, it may have reached the recorder app.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "output/routes/udp_socket.hpp"

namespace output::samples {

inline constexpr std::string_view sample_protocol = "divadi-usb-sample-1";
// Fixed for the commands: no setting moves them elsewhere.
inline constexpr std::uint16_t recorder_sample_port = 17776;
inline constexpr std::chrono::milliseconds reply_wait{900};
inline constexpr std::size_t reply_buffer_bytes = 16'384;

// The command with `protocol` and `id` set (replacing any the caller put
// in), as compact JSON with its members in byte order.
[[nodiscard]] std::string request_text(core::json::Value command, const std::string& id);

// What the first datagram back means: the reply's `value` (null when it has
// none), its `error` as the user message, or why it does not count.
[[nodiscard]] core::Result<core::json::Value> read_reply(const Datagram& datagram, const std::string& id);

// One exchange; blocks at most about 900 ms after the datagram left.
[[nodiscard]] core::Result<core::json::Value> send_recorder_command(core::json::Value command,
                                                                    core::text::PlatformInputs& inputs);

// The exchange as the sample actions reach it, so that tests can stand in
// for the recorder app.
using RecorderExchange = std::function<core::Result<core::json::Value>(core::json::Value command)>;

}  // namespace output::samples
