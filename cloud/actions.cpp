/*
 * Carries out the cloud actions and builds the status document that answers them. handle_action
 * sends every path but "cloud/status" through change, which locks the shared state, checks it for
 * poisoning and picks the action. connect, change_settings and forget end in store_settings, while
 * refresh only sets flags and raises the wake signal. A failed action returns its message and no
 * document.
 */
#include "cloud/actions.hpp"

#include <array>

#include "cloud/constants.hpp"
#include "cloud/messages.hpp"
#include "core/json/record.hpp"
#include "core/text/unicode.hpp"

namespace cloud {
namespace {

using core::fail;
using core::json::Value;

// The position in each names array is the index the readers below use, so text(0) is `code` and
// flag(0) is `enabled`.
constexpr std::array<std::string_view, 1> connect_names{"code"};
constexpr core::json::RecordShape connect_shape{"Connect", connect_names};
constexpr std::array<std::string_view, 1> settings_names{"enabled"};
constexpr core::json::RecordShape settings_shape{"Settings", settings_names};

// Scalars and null are refused here, with the same message as a record that does not open.
bool is_record(const Value& body) { return body.is_object() || body.is_array(); }

// A wrong body, a wrong member and a `code` that is no text all give the one message check_code.
core::Result<std::string> connect_code(const Value& body) {
  auto reader = core::json::RecordReader::open(body, connect_shape);
  if (!is_record(body) || !reader) return fail(std::string(messages::check_code));
  auto code = reader->text(0);
  if (!code) return fail(std::string(messages::check_code));
  return std::move(code).value();
}

core::Result<bool> settings_enabled(const Value& body) {
  auto reader = core::json::RecordReader::open(body, settings_shape);
  if (!is_record(body) || !reader) return fail(std::string(messages::check_setting));
  auto enabled = reader->flag(0);
  if (!enabled) return fail(std::string(messages::check_setting));
  return *enabled;
}

// The device code's three fields: the tag, the origin, the token; the code
// is trimmed of white space at both ends, the fields are not.
core::Result<Config> linked_settings(std::string_view code) {
  const std::string_view trimmed = core::text::unicode::trim_white_space(code);
  const auto first = trimmed.find('|');
  const auto second = first == std::string_view::npos ? first : trimmed.find('|', first + 1);
  // Exactly two bars are required. In "T|O|K" they stand at 1 and 3, so the origin is one
  // character from 2 and the token starts at 4. Empty fields pass here; connect has
  // validate_config judge them.
  if (second == std::string_view::npos || trimmed.find('|', second + 1) != std::string_view::npos ||
      trimmed.substr(0, first) != cloud_tag)
    return fail(std::string(messages::paste_full_online_code));
  return Config{true, std::string(trimmed.substr(first + 1, second - first - 1)),
                std::string(trimmed.substr(second + 1))};
}

core::Result<void> connect(SharedState& shared, LockedRecord& locked, const Value& body) {
  // Checked before the body is read: a linked device must be unlinked first, whatever code is
  // offered.
  if (locked->token) return fail(std::string(messages::unlink_first));
  CORE_TRY(const auto code, connect_code(body));
  CORE_TRY(const auto next, linked_settings(code));
  CORE_CHECK(validate_config(next));
  return store_settings(shared, locked, next);
}

core::Result<void> change_settings(SharedState& shared, LockedRecord& locked, const Value& body) {
  CORE_TRY(const bool enabled, settings_enabled(body));
  // Origin and token are carried over, so only the switch changes. Switching on without a link
  // fails in validate_config, since `enabled` alone is no valid state.
  const Config next{enabled, locked->origin, locked->token};
  CORE_CHECK(validate_config(next));
  return store_settings(shared, locked, next);
}

core::Result<void> refresh(SharedState& shared, LockedRecord& locked) {
  if (!locked->enabled) return fail(std::string(messages::switch_on_first));
  // The flags are set under the lock and before the wake, so whoever wakes and takes the lock
  // finds them. The status that follows shows `busy` at once.
  locked->requested = true;
  locked->automatic = false;
  locked->unusable.clear();
  shared.raise_wake();
  return core::ok();
}

core::Result<void> change(SharedState& shared, std::string_view path, const Value& body) {
  auto locked = shared.state.lock();
  if (locked.poisoned()) return fail(std::string(messages::restart));
  if (path == "cloud/refresh") return refresh(shared, locked);
  if (path == "cloud/connect") return connect(shared, locked, body);
  if (path == "cloud/settings") return change_settings(shared, locked, body);
  // The default Config is the unlinked state, which validate_config accepts, so no check is needed
  // here.
  if (path == "cloud/forget") return store_settings(shared, locked, Config{});
  return fail(std::string(messages::unknown_action));
}

Value optional_number(const std::optional<std::uint64_t>& n) { return n ? Value(*n) : Value(); }

}  // namespace

core::Result<Value> handle_action(SharedState& shared, std::string_view path, const Value& body) {
  // The lock is taken afresh for the document, so it may already show a later change by another
  // caller.
  if (path != "cloud/status") CORE_CHECK(change(shared, path, body));
  return status(shared);
}

core::Result<Value> status(SharedState& shared) {
  auto locked = shared.state.lock();
  if (locked.poisoned()) return fail(std::string(messages::restart));
  std::string digest;
  // Tells whether the callback ran at all. The result of with_lock is dropped, so without this
  // flag a library that could not be entered would show as an empty digest.
  bool ran = false;
  (void)shared.library->with_lock([&](core::view::LibraryAccess& library) -> core::Result<Value> {
    ran = true;
    digest = library.library_digest();
    return Value();
  });
  if (!ran) return fail(std::string(messages::restart));
  // Refers into the locked state, so `locked` must live until the document is complete.
  const Record& record = *locked;
  auto gateway = shared.surroundings.gateway_status();
  return Value{{"bridge_mode", shared.surroundings.online_paused()},
               {"busy", record.busy || (record.requested && record.enabled)},
               {"configured", record.token.has_value()},
               {"digest", digest},
               {"enabled", record.enabled},
               {"error", record.error},
               {"gateway", gateway ? std::move(*gateway) : Value()},
               {"generation", record.generation},
               {"last_success", optional_number(record.last_success)},
               {"name", record.name},
               {"warning", record.warning}};
}

}  // namespace cloud
