/*
 * Decides which sample choice goes out and which incoming one is stored. For sending, apply_choice
 * builds this device's own choice when own_stamp gives it a stamp and otherwise falls back on the
 * stored one; for receiving, exchange filters a peer's choice before the store sees it. Both work
 * on the band state under its lock and tie a choice to the band's discovery id and the leader
 * stamp held.
 */
#include "peer/live/sample_source.hpp"

#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "peer/config/discovery.hpp"
#include "peer/base/messages.hpp"
#include "peer/library_calls.hpp"

namespace peer::sample_source {
namespace {

namespace sc = network::sample_choice;
using core::following::Leader;

// Counted in Unicode scalars, not bytes.
constexpr std::size_t max_name_scalars = 40;

// Where the choice's stamp comes from; none when the device makes no
// choice of its own.
core::Result<std::optional<Leader>> own_stamp(const Config& settings, const std::string& actor) {
  // A device named as leader that does not publish falls through to none, and so passes on a
  // stored choice like a follower.
  if (settings.leadership && settings.publish && settings.leadership->leader == actor) {
    if (!core::following::valid_leader_stamp(*settings.leadership)) return core::fail(messages::leadership_invalid);
    return settings.leadership;
  }
  // With neither a leader nor a key the stamp is fixed, so repeated calls build equal content and
  // do not store a new revision each time.
  if (!settings.leadership && !settings.key) return std::optional<Leader>(Leader{1, actor, 1, 0, actor});
  return std::optional<Leader>();
}

// The stored choice while it belongs to this band and the held stamp.
std::optional<Choice> passed_on(const BandState& band) {
  // A choice stored under an earlier leader stamp or for another band is withheld, so after a
  // change of leader nothing goes out until a matching choice is stored.
  const auto& stored = band.sample_source.choice;
  const auto group = config::discovery_id(band.settings);
  if (stored && group && stored->scope == *group && band.settings.leadership &&
      stored->leader == *band.settings.leadership)
    return stored;
  return std::nullopt;
}

// The revision is left out because apply_choice compares before it has given the new choice one.
bool same_content(const Choice& a, const Choice& b) {
  return a.scope == b.scope && a.leader == b.leader && a.route == b.route && a.name == b.name;
}

}  // namespace

std::string choice_name(std::string_view identity_name, std::string_view settings_name) {
  const std::string_view name = identity_name.empty() ? settings_name : identity_name;
  if (core::text::unicode::is_blank(name)) return "Dit toestel";
  std::size_t at = 0;
  // Steps over whole UTF-8 sequences, so the cut does not split a character: 41 two-byte letters
  // give the first 40, which is 80 bytes.
  for (std::size_t n = 0; n < max_name_scalars && at < name.size(); ++n) (void)core::text::utf8::next(name, at);
  return std::string(name.substr(0, at));
}

core::Result<std::optional<Choice>> apply_choice(PeerShared& shared, BandState& band,
                                                 const core::files::FileSteps& steps) {
  // A copy, read under one short hold of the library lock: the save below
  // runs under the band-state lock only.
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  CORE_TRY(const auto stamp, own_stamp(band.settings, facts.id));
  if (!stamp) return passed_on(band);
  Choice own;
  const auto group = config::discovery_id(band.settings);
  // Without a discovery id the scope is built from the library's id, which keeps the choice apart
  // by device.
  own.scope = group ? *group : "local:" + facts.id;
  own.leader = *stamp;
  own.route = facts.sample_route;
  own.name = choice_name(facts.name, band.settings.name);
  const auto& stored = band.sample_source.choice;
  // Equal content returns the stored choice with its revision and writes no file; otherwise every
  // session would raise the revision.
  if (stored && same_content(*stored, own)) return stored;
  own.revision = sc::next_revision(shared.inputs.wall_clock_ms(), stored);
  CORE_CHECK(sc::save_choice_file(band.sample_source, own, steps));
  return std::optional<Choice>(std::move(own));
}

core::Result<Stored> exchange(PeerShared& shared, std::uint64_t generation, Choice choice) {
  // An invalid choice is an error, whereas a valid one for another band or stamp just comes back
  // as unchanged.
  CORE_CHECK(sc::validate_choice(choice));
  CORE_TRY(auto band, lock_band_state(shared, generation));
  const auto group = config::discovery_id(band->settings);
  if (!group || choice.scope != *group) return Stored::unchanged;
  if (!band->settings.leadership || choice.leader != *band->settings.leadership) return Stored::unchanged;
  // Mirrors own_stamp: a publishing leader makes its own choice and refuses one returned under its
  // stamp, while a leader that does not publish may still take it.
  if (band->settings.publish) {
    CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
    if (choice.leader.leader == facts.id) return Stored::unchanged;
  }
  return sc::save_choice_file(band->sample_source, std::move(choice));
}

}  // namespace peer::sample_source
