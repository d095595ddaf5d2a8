#include "core/sync/commit.hpp"

#include <algorithm>

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/sync/history.hpp"
#include "core/sync/messages.hpp"
#include "core/sync/revision_check.hpp"
#include "core/sync/store_check.hpp"
#include "core/text/utf8.hpp"

namespace core::sync {
namespace {

constexpr std::size_t max_device_part = 50;

// A clock after `greatest`: the wall clock when it is ahead, else one count
// on. Counters stop where stored clocks must stop, so that a commit never
// makes a revision that the store check refuses.
Result<ChangeClock> next_clock(ChangeClock greatest, std::uint64_t wall_clock_ms) {
  if (wall_clock_ms > greatest.milliseconds) return ChangeClock{wall_clock_ms, 0};
  if (greatest.counter >= latest_clock.counter) return fail(messages::change_clock_full);
  return ChangeClock{greatest.milliseconds, greatest.counter + 1};
}

// The device part keeps the actor within 100 bytes: a device id longer than
// 50 bytes stands as the first 50 hexadecimal digits of its SHA-256.
void append_commit_actor(std::string& actor, std::string_view device, ChangeClock clock) {
  if (device.size() <= max_device_part) actor += device;
  else actor += std::string_view(crypto::sha256_hex(device)).substr(0, max_device_part);
  actor += ":w";
  json::append_unsigned(actor, clock.milliseconds);
  actor.push_back('-');
  json::append_unsigned(actor, clock.counter);
}

std::string commit_actor(std::string_view device, ChangeClock clock) {
  constexpr std::size_t max_clock_text = 2 + 20 + 1 + 20;  // ":w", two 64-bit numbers and the dash
  std::string actor;
  actor.reserve(std::min(device.size(), max_device_part) + max_clock_text);
  append_commit_actor(actor, device, clock);
  return actor;
}

// The clocks of the next `count` commits on `store`, each succeeding: a
// commit's clock becomes the store's greatest. Fewer where they run out;
// none for a store whose clocks do not read.
std::vector<ChangeClock> next_commit_clocks(const Store& store, std::size_t count, std::uint64_t wall_clock_ms) {
  std::vector<ChangeClock> clocks;
  const auto greatest = store.greatest_clock();
  if (!greatest) return clocks;
  clocks.reserve(count);
  for (ChangeClock clock = *greatest; clocks.size() < count;) {
    const auto next = next_clock(clock, wall_clock_ms);
    if (!next) break;
    clock = *next;
    clocks.push_back(clock);
  }
  return clocks;
}

// The commit around `make(actor)`, which makes the revision of the item's
// new version under that actor.
template <class Make>
Result<Revision> commit_made(Store& store, std::string_view key, std::string_view device, const RevisionIds& expected,
                             std::uint64_t wall_clock_ms, Make&& make) {
  if (!store.has_heads(key, expected)) return fail(messages::item_changed);
  if (!text::is_identity_text(device)) return fail(messages::device_identity_invalid);
  CORE_TRY(const auto greatest, store.greatest_clock());
  CORE_TRY(const auto clock, next_clock(greatest, wall_clock_ms));
  Revision revision = make(commit_actor(device, clock));
  CORE_CHECK(check_revision(revision));
  CORE_CHECK(add_head_checked(store, key, revision));
  return revision;
}

}  // namespace

Result<Revision> commit_revision(Store& store, std::string_view key, std::string_view device,
                                 std::optional<json::Value> value, const RevisionIds& expected,
                                 std::uint64_t wall_clock_ms) {
  return commit_made(store, key, device, expected, wall_clock_ms, [&](std::string actor) {
    return Revision(std::string(key), std::move(actor), expected, std::move(value));
  });
}

Result<Revision> commit_written(Store& store, std::string_view key, std::string_view device, json::Value value,
                                std::string_view value_text, const RevisionIds& expected, std::uint64_t wall_clock_ms) {
  return commit_made(store, key, device, expected, wall_clock_ms, [&](std::string actor) {
    return Revision(std::string(key), std::move(actor), expected, std::move(value), value_text);
  });
}

Result<Revision> commit_text(Store& store, std::string_view key, std::string_view device, std::string_view value_text,
                             const RevisionIds& expected, std::uint64_t wall_clock_ms, const Revision* made_ahead) {
  return commit_made(store, key, device, expected, wall_clock_ms, [&](std::string actor) {
    if (made_ahead != nullptr && made_ahead->id() == key && made_ahead->actor() == actor &&
        made_ahead->parents() == expected &&
        made_ahead->text_size() == revision_text_size(key, actor, expected, value_text.size()))
      return *made_ahead;
    return Revision::of_value_text(std::string(key), std::move(actor), expected, value_text);
  });
}

std::vector<std::string> next_commit_actors(const Store& store, std::string_view device, std::size_t count,
                                            std::uint64_t wall_clock_ms) {
  std::vector<std::string> actors;
  for (const ChangeClock clock : next_commit_clocks(store, count, wall_clock_ms))
    actors.push_back(commit_actor(device, clock));
  return actors;
}

bool new_items_would_commit(const Store& store, std::string_view device, std::span<const NewItem> items,
                            std::uint64_t wall_clock_ms) {
  if (!validate_store(store) || !text::is_identity_text(device) || !store.greatest_clock()) return false;
  const auto clocks = next_commit_clocks(store, items.size(), wall_clock_ms);
  if (clocks.size() < items.size()) return false;
  std::size_t items_text = 0;
  const RevisionIds no_parents;
  std::string actor;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const NewItem& item = items[i];
    const ChangeClock clock = clocks[i];
    if (!within_clock_range(clock) || store.revisions().contains(item.key)) return false;
    actor.clear();
    append_commit_actor(actor, device, clock);
    // An actor that reads as an automatic merge's is judged by the history
    // check, which only the commit runs.
    if (!text::is_identity_text(item.key) || !text::is_identity_text(actor) || actor_kind(actor) != ActorKind::ordinary)
      return false;
    const std::size_t revision_text = revision_text_size(item.key, actor, no_parents, item.value_text_size);
    if (revision_text > max_revision_bytes) return false;
    items_text += Store::one_revision_item_size(item.key, revision_text);
  }
  // Counts and sizes only grow, so the store as the last commit leaves it
  // decides the whole-store check.
  return store.revision_count() + items.size() <= max_store_revisions &&
         store.text_size_with(items.size(), items_text) <= max_store_bytes;
}

Result<std::string> commit_change(Store& store, std::string_view key, std::string_view device,
                                  std::optional<json::Value> value, const RevisionIds& expected,
                                  std::uint64_t wall_clock_ms) {
  CORE_TRY(const auto revision, commit_revision(store, key, device, std::move(value), expected, wall_clock_ms));
  return revision.revision_id();
}

}  // namespace core::sync
