/*
 * Works out, for each revision of one item, the latest ordinary change behind it, and checks the
 * merge revisions on the way. `check_history` indexes the revisions by position, links parents and
 * children, and then takes revisions whose parents are all done, so that a record can build on
 * those of its parents. The kind of actor decides the rule: an ordinary revision makes a new
 * record, a merge passes on the greatest one above it. The first fault ends the check.
 */
#include "core/sync/history.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "core/sync/messages.hpp"

namespace core::sync {
namespace {

// One or more decimal digits after at most one plus sign, up to 2^64 − 1.
std::optional<std::uint64_t> clock_part(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // `from_chars` takes no sign for an unsigned number and stops at the first character it can't
  // read, so "++5" and "12x" fail here, the latter by the test of `end`. Overflow comes back in
  // `ec`.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The revisions of one item by position; positions ascend with the ids.
class Graph {
 public:
  explicit Graph(const ItemRevisions& revisions) {
    entries_.reserve(revisions.size());
    for (const auto& entry : revisions) entries_.push_back(&entry);
  }

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] const std::string& id(std::size_t i) const { return entries_[i]->first; }
  [[nodiscard]] const Revision& revision(std::size_t i) const { return entries_[i]->second; }

  [[nodiscard]] std::optional<std::size_t> find(std::string_view id) const {
    // The binary search relies on the map's ascending id order, which the constructor kept.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                     [](const auto* entry, std::string_view key) { return entry->first < key; });
    if (it == entries_.end() || (*it)->first != id) return std::nullopt;
    return static_cast<std::size_t>(it - entries_.begin());
  }

 private:
  // Points into the map given to the constructor, which must outlive the graph and stay unchanged.
  std::vector<const ItemRevisions::value_type*> entries_;
};

// The state of the walk, by position: `pending` counts the parents not yet done, and `ready` holds
// the revisions whose count is zero.
struct Walk {
  std::vector<std::size_t> pending;
  std::vector<std::vector<std::size_t>> children;
  std::vector<std::vector<std::size_t>> parents;
  std::set<std::size_t> ready;
};

// Fails when a parent is not among the item's own revisions; without this a child would wait for
// it forever and be reported as a cycle.
Result<Walk> prepare(const Graph& graph) {
  Walk walk{std::vector<std::size_t>(graph.size()),
            std::vector<std::vector<std::size_t>>(graph.size()),
            std::vector<std::vector<std::size_t>>(graph.size()),
            {}};
  for (std::size_t i = 0; i < graph.size(); ++i) {
    const auto& parents = graph.revision(i).parents();
    walk.pending[i] = parents.size();
    if (parents.empty()) walk.ready.insert(i);
    for (const auto& parent : parents) {
      const auto at = graph.find(parent);
      if (!at) return fail(messages::history_incomplete);
      walk.children[*at].push_back(i);
      walk.parents[i].push_back(*at);
    }
  }
  return walk;
}

// The actor's text after the prefix must be the id of the greatest change among the parents, and
// the merge must carry that change's value. The merge itself never becomes the latest change.
Result<LatestChange> latest_merge_record(const Graph& graph, std::size_t i, const std::optional<LatestChange>& above) {
  if (!above) return fail(messages::auto_version_lacks_parents);
  const Revision& revision = graph.revision(i);
  const auto named = std::string_view(revision.actor()).substr(latest_merge_prefix.size());
  const auto change = graph.find(named);
  if (revision.parents().size() < 2 || named != above->revision || !change ||
      !same_value(graph.revision(*change), revision))
    return fail(messages::auto_version_not_latest);
  return *above;
}

Result<LatestChange> identical_merge_record(const Graph& graph, std::size_t i, const Walk& walk,
                                            const std::optional<LatestChange>& above) {
  const Revision& revision = graph.revision(i);
  if (revision.parents().size() < 2) return fail(messages::identical_merge_invalid);
  for (const auto parent : walk.parents[i])
    if (!same_value(graph.revision(parent), revision)) return fail(messages::identical_merge_invalid);
  // `above` is set here: there are at least two parents, and each has its record before this
  // revision is reached.
  return *above;
}

Result<LatestChange> ordinary_record(const Graph& graph, std::size_t i, const std::optional<LatestChange>& above) {
  auto clock = actor_clock(graph.revision(i).actor());
  // A change must be later than everything it follows, even if its actor's clock is not. With
  // (1000, 4) above and an actor clock of (900, 0), the record becomes (1000, 5). At the greatest
  // counter there is no next one, so it fails rather than wrap to 0.
  if (above && clock <= above->clock()) {
    if (above->counter == std::numeric_limits<std::uint64_t>::max()) return fail(messages::change_clock_full);
    clock = {above->milliseconds, above->counter + 1};
  }
  return LatestChange{clock.milliseconds, clock.counter, graph.id(i)};
}

}  // namespace

ActorKind actor_kind(std::string_view actor) {
  if (actor.starts_with(latest_merge_prefix)) return ActorKind::latest_merge;
  if (actor == identical_merge_actor) return ActorKind::identical_merge;
  return ActorKind::ordinary;
}

std::optional<ChangeClock> read_actor_clock(std::string_view actor) {
  // The last marker counts, since the device part may contain ":w" itself: "a:w1:w20-3" has clock
  // (20, 3) and device "a:w1".
  const auto marker = actor.rfind(":w");
  if (marker == std::string_view::npos) return std::nullopt;
  const auto clock = actor.substr(marker + 2);
  const auto dash = clock.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto milliseconds = clock_part(clock.substr(0, dash));
  const auto counter = clock_part(clock.substr(dash + 1));
  if (!milliseconds || !counter) return std::nullopt;
  return ChangeClock{*milliseconds, *counter};
}

ChangeClock actor_clock(std::string_view actor) { return read_actor_clock(actor).value_or(ChangeClock{}); }

std::string_view actor_device(std::string_view actor) {
  if (!read_actor_clock(actor)) return actor;
  return actor.substr(0, actor.rfind(":w"));
}

Result<HistoryRecords> check_history(const ItemRevisions& revisions) {
  const Graph graph(revisions);
  CORE_TRY(auto walk, prepare(graph));
  std::vector<std::optional<LatestChange>> records(graph.size());
  std::size_t done = 0;
  while (!walk.ready.empty()) {
    // Taking the lowest position, and so the lowest id, makes the order and the first reported
    // fault the same on every run.
    const auto i = *walk.ready.begin();
    walk.ready.erase(walk.ready.begin());
    std::optional<LatestChange> above;
    for (const auto parent : walk.parents[i])
      if (!above || *records[parent] > *above) above = records[parent];
    auto record = [&]() -> Result<LatestChange> {
      switch (actor_kind(graph.revision(i).actor())) {
        case ActorKind::latest_merge: return latest_merge_record(graph, i, above);
        case ActorKind::identical_merge: return identical_merge_record(graph, i, walk, above);
        case ActorKind::ordinary: break;
      }
      return ordinary_record(graph, i, above);
    }();
    if (!record) return unexpected(record.take_error());
    records[i] = std::move(record).value();
    ++done;
    for (const auto child : walk.children[i])
      if (--walk.pending[child] == 0) walk.ready.insert(child);
  }
  // Revisions on a cycle, and those that follow from one, never reach a pending count of zero, so
  // fewer are done than exist. Past this test every record is set.
  if (done < graph.size()) return fail(messages::history_has_cycle);
  HistoryRecords out;
  for (std::size_t i = 0; i < graph.size(); ++i) out.emplace_hint(out.end(), graph.id(i), std::move(*records[i]));
  return out;
}

}  // namespace core::sync
