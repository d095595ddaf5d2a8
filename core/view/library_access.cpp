/*
 * Answers the library seam's calls straight from the live document, for implementations that do
 * not override them. Each method asks `live_library()` first; without one, the readers return
 * empty values and the two writers fail with the band network message. `with_library` puts the
 * same test in front of a caller's work.
 */
#include "core/view/library_access.hpp"

#include "core/following/sample_route.hpp"
#include "core/following/show_position.hpp"
#include "core/library/document_updates.hpp"
#include "core/library/package_actions.hpp"
#include "core/show/current_song.hpp"
#include "core/view/messages.hpp"

namespace core::view {

core::show::ShowPosition LibraryAccess::show_position(std::uint64_t now) {
  const auto* live = live_library();
  if (live == nullptr) return {};
  return core::following::show_position(live->document(), now);
}

std::vector<std::string> LibraryAccess::song_position(std::uint64_t now) {
  const auto* live = live_library();
  if (live == nullptr) return {};
  return core::show::current_song_position(live->document(), now);
}

std::optional<core::records::CueBinding> LibraryAccess::cue_binding() {
  const auto* live = live_library();
  if (live == nullptr) return std::nullopt;
  return live->document().cue_binding;
}

core::Result<void> LibraryAccess::set_cue_binding(std::optional<core::records::CueBinding> binding) {
  auto* live = live_library();
  if (live == nullptr) return core::fail(messages::band_network_unavailable);
  return core::library::set_cue_binding(live->library, std::move(binding));
}

core::Result<void> LibraryAccess::import_store(const core::sync::Store& package) {
  auto* live = live_library();
  if (live == nullptr) return core::fail(messages::band_network_unavailable);
  CORE_CHECK(core::library::import_store(live->library, package));
  return core::ok();
}

LibraryFacts LibraryAccess::library_facts(std::uint64_t now) {
  LibraryFacts out;
  // Read ahead of the test below, because the digest is also reported where there is no live
  // library; the other facts then keep their defaults, such as "usb" for the route.
  out.digest = library_digest();
  if (const auto* live = live_library()) {
    const auto& document = live->document();
    out.id = document.actor;
    out.name = document.identity.name;
    // Goes through the virtual method, so an implementation that overrides it answers here too.
    out.position = show_position(now);
    // The route alone: the whole sample status would read every song to find the current one.
    out.sample_route = core::following::sample_route(document.trigger_settings);
  }
  return out;
}

core::Result<core::json::Value> SharedLibrary::with_library(const Work& work) {
  return with_lock([&](LibraryAccess& access) -> core::Result<core::json::Value> {
    // Tested inside the lock, since `access` is valid only while it is held. Once this passes,
    // `work` may call `access.live()`, which dereferences the pointer without a test.
    if (access.live_library() == nullptr) return core::fail(messages::restart);
    return work(access);
  });
}

}  // namespace core::view
