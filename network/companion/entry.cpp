/*
 * Converts the endpoint record between its struct and its JSON text, and carries that text to and
 * from a file. Reading runs from read_entry through read_entry_file to parse_entry, which takes
 * the members in whatever order they come. Writing runs from entry_text to write_entry, which
 * takes over a descriptor that the caller has opened.
 */
#include "network/companion/entry.hpp"

#include <unistd.h>

#include <cerrno>

#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "network/companion/messages.hpp"
#include "network/write_whole.hpp"
#include "platform/data_folder.hpp"

namespace network::companion {
namespace {

using core::json::Value;

core::Result<CompanionEntry> invalid() { return core::fail(std::string(messages::entry_invalid)); }

// A non-negative integer below `bound`, never a fraction.
std::optional<std::uint64_t> small_unsigned(const Value& value, std::uint64_t bound) {
  // The kind is tested before the value is taken, so a negative number or a fraction ends as none
  // instead of being converted.
  if (core::json::number_kind(value) != core::json::NumberKind::unsigned_integer) return std::nullopt;
  const auto number = value.get<std::uint64_t>();
  if (number >= bound) return std::nullopt;
  return number;
}

std::optional<EndpointKey> key_from(const Value& value) {
  // A key of 31 or 33 numbers is refused outright, never padded or cut.
  if (!value.is_array() || value.size() != EndpointKey{}.size()) return std::nullopt;
  EndpointKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const auto byte = small_unsigned(value[i], 256);
    if (!byte) return std::nullopt;
    // Lossless, since the bound of 256 lets through 0 to 255 only.
    key[i] = static_cast<std::uint8_t>(*byte);
  }
  return key;
}

}  // namespace

core::Result<CompanionEntry> parse_entry(std::string_view bytes) {
  auto document = core::json::read_document(bytes, entry_file_limit);
  if (!document) return invalid();
  const Value& object = document->value;
  // Size 3 together with the three successful finds below proves that no other member is present.
  // Repeated names are checked separately through the reader's notes.
  if (!object.is_object() || object.size() != 3 || document->notes.duplicate_in(object) != nullptr) return invalid();
  const auto app = object.find("app");
  const auto port = object.find("port");
  const auto key = object.find("key");
  // The end tests must come before `app->is_string()`, which may not be reached through an end
  // iterator.
  if (app == object.end() || port == object.end() || key == object.end() || !app->is_string()) return invalid();
  const auto which = app_from_id(app->get_ref<const std::string&>());
  const auto number = small_unsigned(*port, 65'536);
  const auto bytes_of_key = key_from(*key);
  if (!which || !number || !bytes_of_key) return invalid();
  return CompanionEntry{*which, static_cast<std::uint16_t>(*number), *bytes_of_key};
}

std::string entry_text(const CompanionEntry& entry) {
  std::string text = "{\"app\":";
  core::json::append_string(text, app_id(entry.app));
  text += ",\"port\":";
  core::json::append_unsigned(text, entry.port);
  text += ",\"key\":[";
  // Key bytes become decimal numbers, so bytes 0, 15, 255 read `0,15,255`. The 32 of them take at
  // most 96 digits and 31 commas, 127 characters of the 2048 that a reader accepts.
  for (std::size_t i = 0; i < entry.key.size(); ++i) {
    if (i > 0) text.push_back(',');
    core::json::append_unsigned(text, entry.key[i]);
  }
  text += "]}";
  return text;
}

core::Result<void> write_entry(int fd, const CompanionEntry& entry) {
  int error = write_whole(fd, entry_text(entry));
  // `close` stands first in the condition so that it runs even after a failed write. A write error
  // is kept over a later close error, and EINTR from `close` does not count as a failure.
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) return core::fail(core::files::os_error_text(error));
  return core::ok();
}

core::Result<CompanionEntry> read_entry_file(CompanionApp app, const std::string& path) {
  auto file = core::files::read_limited(path, entry_file_limit);
  using Outcome = core::files::LimitedRead::Outcome;
  if (file.outcome == Outcome::absent || file.outcome == Outcome::unreadable)
    return core::fail(std::string(display_name(app)) + std::string(messages::not_active_yet));
  if (file.outcome == Outcome::too_large) return invalid();
  return parse_entry(file.text);
}

core::Result<CompanionEntry> read_entry(CompanionApp app) {
  CORE_TRY(const auto folder, app_data_dir(app));
  return read_entry_file(app, platform::file_in(folder, entry_file_name));
}

}  // namespace network::companion
