/*
 * Turns the port and channel key of a same-computer link into JSON text and back, and publishes,
 * reads and removes the file that holds them. Reading is bounded in size first and then strict in
 * shape, so only text of the form the writer produces yields an endpoint. Removal goes through the
 * same reading path, and so leaves a file it cannot read or parse where it is. Nothing is kept
 * between calls.
 */
#include "browser-bridge/onboarding_local/link_file.hpp"

#include <unistd.h>

#include "browser-bridge/onboarding_local/messages.hpp"
#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using core::fail;
using core::files::LimitedRead;
using core::json::Value;

// An unsigned integer of at most `limit`, never a float.
bool read_small(const Value& value, std::uint64_t limit, std::uint64_t& out) {
  // The kind is checked before the conversion, so a negative number, a fraction or a text never
  // reaches it. `out` is also written when the limit is exceeded; use it only after true.
  if (core::json::number_kind(value) != core::json::NumberKind::unsigned_integer) return false;
  out = value.get<std::uint64_t>();
  return out <= limit;
}

core::Result<Endpoint> endpoint_from_text(std::string_view text) {
  const auto document = core::json::read_document(text, max_link_file_bytes);
  if (!document) return fail(messages::link_invalid);
  const Value& value = document->value;
  // Two members, both named, leave no room for a third. A repeated name would not show in the
  // size, so the reader's notes are asked for it.
  if (!value.is_object() || value.size() != 2 || !value.contains("port") || !value.contains("key") ||
      document->notes.duplicate_in(value) != nullptr)
    return fail(messages::link_invalid);
  Endpoint endpoint;
  std::uint64_t number = 0;
  // The limit keeps the narrowing below exact: 65535 passes, 65536 is refused.
  if (!read_small(value["port"], 65535, number)) return fail(messages::link_invalid);
  endpoint.port = static_cast<std::uint16_t>(number);
  const Value& key = value["key"];
  // The length must match exactly, so the loop fills the whole key and leaves no byte at its
  // default.
  if (!key.is_array() || key.size() != endpoint.key.size()) return fail(messages::link_invalid);
  for (std::size_t i = 0; i < endpoint.key.size(); ++i) {
    if (!read_small(key[i], 255, number)) return fail(messages::link_invalid);
    endpoint.key[i] = static_cast<std::uint8_t>(number);
  }
  return endpoint;
}

}  // namespace

std::string write_link_file(const Endpoint& endpoint) {
  std::string text = "{\"port\":" + std::to_string(endpoint.port) + ",\"key\":[";
  for (std::size_t i = 0; i < endpoint.key.size(); ++i) {
    if (i > 0) text += ',';
    // The byte is promoted to int, so 7 is written as the digit 7 and not as a control character.
    text += std::to_string(endpoint.key[i]);
  }
  return text + "]}";
}

core::Result<Endpoint> read_link_file(const std::string& path) {
  const LimitedRead read = core::files::read_limited(path, max_link_file_bytes);
  switch (read.outcome) {
    case LimitedRead::Outcome::absent: return fail(messages::open_other_app);
    case LimitedRead::Outcome::unreadable: return fail(messages::app_unavailable);
    case LimitedRead::Outcome::too_large: return fail(messages::link_invalid);
    case LimitedRead::Outcome::text: break;
  }
  return endpoint_from_text(read.text);
}

core::Result<void> publish_link_file(const std::string& path, std::string_view text) {
  // The text reaches `path` only through the move, so a failed write returns with `path`
  // untouched. Both failures remove the temporary.
  const std::string temporary = core::files::temporary_path(path);
  if (!core::files::write_temporary(temporary, text)) {
    (void)::unlink(temporary.c_str());
    return fail(messages::link_not_created);
  }
  if (!core::files::move_into_place(temporary, path)) {
    (void)::unlink(temporary.c_str());
    return fail(messages::link_not_written);
  }
  return core::ok();
}

void remove_link_file_if_ours(const std::string& path, const Key& key) {
  const auto endpoint = read_link_file(path);
  // The key decides whose file it is, not the port: a file that another run has since published
  // under its own key stays.
  if (endpoint && endpoint->key == key) (void)::unlink(path.c_str());
}

}  // namespace browser_bridge::onboarding_local
