// A datagram as the recorder app's answer to a sample command: from the
// recorder's port on loopback, with the exchange's id. Whatever it holds,
// the reply is a value or a message, and a reply that holds an error text
// always gives that text.

#include "core/json/reader.hpp"
#include "fuzz/fuzz_support.hpp"
#include "output/samples/recorder_exchange.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const output::Datagram datagram{output::loopback_ipv4, output::samples::recorder_sample_port,
                                  std::string(fuzz::text_of(data, size))};
  const auto reply = output::samples::read_reply(datagram, id);
  const auto value = core::json::read(datagram.bytes, output::samples::reply_buffer_bytes);
  if (!value) {
    fuzz::require(!reply, "a text that is not JSON is refused");
    return 0;
  }
  const auto* error = core::json::text_member(*value, "error");
  const auto* reply_id = core::json::text_member(*value, "id");
  if (error != nullptr && reply_id != nullptr && *reply_id == id &&
      core::json::text_member(*value, "protocol") != nullptr &&
      *core::json::text_member(*value, "protocol") == output::samples::sample_protocol)
    fuzz::require(!reply && reply.error().message == *error, "the reply's error is the answer");
  return 0;
}
