/*
 * Fills a table of field values on demand, one column per field code and one cell per song. get
 * works out a cell on first use and returns the stored one afterwards; played does the same for
 * the performance dates, which the agenda fields share.
 */
#include "core/smartlists/song_values.hpp"

#include <cassert>

namespace core::smartlists {
namespace {

bool reads_agenda(std::uint8_t code) { return code == field::last_played || code == field::times_played; }

}  // namespace

SongValues::SongValues(const std::vector<records::Song>& songs, const std::vector<records::Setlist>& setlists,
                       const std::vector<agenda::Event>& events, std::uint64_t now, std::string_view seed)
    : songs_(songs), setlists_(setlists), events_(events), now_(now), seed_(seed) {}

const PerformanceDates& SongValues::played() {
  if (!played_) played_ = performance_dates_by_song(setlists_, events_, now_);
  return *played_;
}

const ComparedValue& SongValues::get(std::uint8_t code, std::size_t song) {
  assert(code < entries_.size());  // the definition check admits no other codes
  auto& column = entries_[code];
  // Sized at once to the full song count and not resized later, so references handed out earlier
  // stay valid.
  if (column.empty()) column.resize(songs_.size());
  auto& entry = column[song];
  if (!entry) {
    const PerformanceDates no_dates;
    // played() runs only for an agenda field, so an evaluation that asks for none skips that work.
    const FieldInputs inputs{reads_agenda(code) ? played() : no_dates, seed_};
    entry = compared_value(field_value(code, songs_[song], inputs));
  }
  return *entry;
}

}  // namespace core::smartlists
