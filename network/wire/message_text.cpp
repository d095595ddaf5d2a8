/*
 * Parses message text as JSON within the channel's size limit and replaces whatever error the
 * reader gives with one fixed message.
 */
#include "network/wire/message_text.hpp"

#include "core/json/reader.hpp"
#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"

namespace network::wire {

core::Result<core::json::Value> read_value(std::string_view text) {
  auto value = core::json::read(text, max_message);
  if (!value) return core::fail(messages::data_unrecognised);
  return std::move(value).value();
}

}  // namespace network::wire
