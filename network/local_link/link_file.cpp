/*
 * Turns an endpoint into the link file's JSON text and back, and puts that file in place or takes
 * it away. Reading goes from a size-limited read through the JSON reader to a range check of each
 * number, so a caller gets either a complete endpoint or a message. Removal reads through that
 * same path before it deletes.
 */
#include "network/local_link/link_file.hpp"

#include <unistd.h>

#include "core/files/unflushed_steps.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"
#include "network/local_link/messages.hpp"

namespace network::local_link {
namespace {

using core::fail;
using core::files::LimitedRead;
using core::json::Value;

// An unsigned integer of at most `limit`, never a float.
bool read_small(const Value& value, std::uint64_t limit, std::uint64_t& out) {
  if (core::json::number_kind(value) != core::json::NumberKind::unsigned_integer) return false;
  out = value.get<std::uint64_t>();
  // `out` is already overwritten when this returns false, so callers must test the result before
  // using the number.
  return out <= limit;
}

core::Result<Endpoint> endpoint_from(const Value& port, const Value& key) {
  Endpoint endpoint;
  std::uint64_t number = 0;
  if (!read_small(port, 65535, number)) return fail(messages::link_invalid);
  // The limit makes the cast lossless: 65536 is refused above, where the cast alone would turn it
  // into port 0.
  endpoint.port = static_cast<std::uint16_t>(number);
  // Comparing sizes first keeps `key[i]` inside the array and refuses a short key instead of
  // leaving its last bytes zero.
  if (!key.is_array() || key.size() != endpoint.key.size()) return fail(messages::link_invalid);
  for (std::size_t i = 0; i < endpoint.key.size(); ++i) {
    if (!read_small(key[i], 255, number)) return fail(messages::link_invalid);
    endpoint.key[i] = static_cast<std::uint8_t>(number);
  }
  return endpoint;
}

core::Result<Endpoint> endpoint_from_text(std::string_view text, LinkFileForms forms) {
  const auto document = core::json::read_document(text, max_link_file_bytes);
  if (!document) return fail(messages::link_invalid);
  const Value& value = document->value;
  if (forms == LinkFileForms::object_or_array && value.is_array() && value.size() == 2)
    return endpoint_from(value[0], value[1]);
  // Size 2 with both names present rules out a third member. A repeated name may not show in that
  // size, so the reader's notes are asked too. An array not accepted above also ends here.
  if (!value.is_object() || value.size() != 2 || !value.contains("port") || !value.contains("key") ||
      document->notes.duplicate_in(value) != nullptr)
    return fail(messages::link_invalid);
  return endpoint_from(value["port"], value["key"]);
}

}  // namespace

std::string write_link_file(const Endpoint& endpoint) {
  std::string text = "{\"port\":" + std::to_string(endpoint.port) + ",\"key\":[";
  for (std::size_t i = 0; i < endpoint.key.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(endpoint.key[i]);
  }
  return text + "]}";
}

core::Result<Endpoint> read_link_file(const std::string& path, LinkFileForms forms) {
  const LimitedRead read = core::files::read_limited(path, max_link_file_bytes);
  switch (read.outcome) {
    case LimitedRead::Outcome::absent: return fail(messages::open_other_app);
    case LimitedRead::Outcome::unreadable: return fail(messages::app_unavailable);
    case LimitedRead::Outcome::too_large: return fail(messages::link_invalid);
    case LimitedRead::Outcome::text: break;
  }
  return endpoint_from_text(read.text, forms);
}

core::Result<void> publish_link_file(const std::string& path, std::string_view text) {
  const std::string temporary = core::files::temporary_path(path);
  // The port and key are this run's: the file is never flushed (two flushes
  // per link on every start and every wake).
  const auto& steps = core::files::unflushed_file_steps();
  if (!core::files::write_temporary(temporary, text, steps)) {
    (void)::unlink(temporary.c_str());
    return fail(messages::link_not_created);
  }
  // Until this step `path` is untouched, so a failed write leaves the earlier link file as it was.
  if (!core::files::move_into_place(temporary, path, steps)) {
    (void)::unlink(temporary.c_str());
    return fail(messages::link_not_written);
  }
  return core::ok();
}

void remove_link_file_if_ours(const std::string& path, const Key& key) {
  const auto endpoint = read_link_file(path);
  // Only the key decides ownership; the port is not compared.
  if (endpoint && endpoint->key == key) (void)::unlink(path.c_str());
}

}  // namespace network::local_link
