#pragma once
// The link file of a same-computer link (`mirl-local.json`,
// `onboarding-local.json`): where the serving app listens (a port on
// 127.0.0.1) and the key of its channel. The file holds a key, so it is
// only ever replaced whole by a file of mode 0600; it is deleted only while
// it still holds its writer's key, so an instance never removes a newer
// one's file. Any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "network/wire/session.hpp"

namespace network::local_link {

inline constexpr std::size_t max_link_file_bytes = 2048;

using Key = network::wire::Key;

struct Endpoint {
  std::uint16_t port = 0;
  Key key{};
};

// Which texts a reader takes besides the object form.
enum class LinkFileForms {
  object,           // only {"port", "key"}
  object_or_array,  // also [port, key]
};

// The compact text: `port` first, then `key` as 32 numbers, no white space.
[[nodiscard]] std::string write_link_file(const Endpoint& endpoint);

// The record in the file at `path`: one object with exactly `port`
// (0..65535) and `key` (32 numbers 0..255) in either order, white space
// allowed, or with `object_or_array` also the array of the two. "Open de
// andere DIVADI-app op dit toestel" without a file, "App niet beschikbaar"
// for one that cannot be read, "Lokale koppeling ongeldig" for one over
// 2,048 bytes or of another form.
[[nodiscard]] core::Result<Endpoint> read_link_file(const std::string& path,
                                                    LinkFileForms forms = LinkFileForms::object);

// Replaces the file at `path` with `text` through a temporary file beside
// it, renamed whole but not flushed (it holds this run's port and key). "Lokale koppeling kon niet worden
// opgeslagen" when the temporary file cannot be made or written, "Lokale
// koppeling niet opgeslagen" when it cannot take the file's place.
[[nodiscard]] core::Result<void> publish_link_file(const std::string& path, std::string_view text);

// Deletes the file at `path` when it reads and holds `key`; every error is
// ignored.
void remove_link_file_if_ours(const std::string& path, const Key& key);

}  // namespace network::local_link
