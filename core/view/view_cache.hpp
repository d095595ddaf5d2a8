#pragma once
// The state view as kept texts: the same bytes as the canonical text of
// `library_view`, put together from pieces that are kept between requests.
//
// A song's members in the view are a function of its immutable revision
// (and of the variant revisions laid over it), so their texts are kept by
// revision id. The lists built from all songs, set lists and appointments
// are kept with the revisions (and the agenda and clock facts) they were
// built from and reused while those are the same. A cache belongs to the one
// holder of a live library and is used under the same lock; what a build
// did not use is dropped at its end, so a cache holds about one library.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/live/live_library.hpp"
#include "core/json/object_pieces.hpp"
#include "core/show/position_records.hpp"

namespace core::view {

class ViewCache {
 public:
  struct Kept;  // core/view/kept_texts.hpp

  ViewCache();
  ~ViewCache();
  ViewCache(ViewCache&&) noexcept;
  ViewCache& operator=(ViewCache&&) noexcept;

  [[nodiscard]] Kept& kept() { return *kept_; }

 private:
  std::unique_ptr<Kept> kept_;
};

// The members of `library_view(live, now)`, each as its canonical text.
[[nodiscard]] json::ObjectPieces view_pieces(const live::LiveLibrary& live, std::uint64_t now, ViewCache& cache);

// `current_song_position(document, now)`, from the kept lists.
[[nodiscard]] std::vector<std::string> cached_song_position(const library::Data& document, std::uint64_t now,
                                                            ViewCache& cache);

// `following::show_position(document, now)`, from the kept lists without
// copying the song list.
[[nodiscard]] show::ShowPosition cached_show_position(const library::Data& document, std::uint64_t now,
                                                      ViewCache& cache);

// `following::library_digest(document)`, hashed again only when the library
// store changed, from the heads of its chunks kept between calls.
[[nodiscard]] std::string cached_library_digest(const library::Data& document, ViewCache& cache);

}  // namespace core::view
