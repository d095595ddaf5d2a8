#pragma once
// The revision histories of one library, and their canonical text.
//
// Beside its revisions a store keeps what the store check and the commit need
// to know of each item: its store-check result, whether its history passes
// and the newest clock in it, and the length of its text. These are worked out
// again for one item whenever its revisions are replaced (or, for a commit's
// new head over a history that passed, brought up to date from what they
// were), and the store sums them up, so checking a store after a change costs
// about the changed items, not the whole store, and gives exactly the answer
// of a check that reads every revision again. Revisions reach a store only
// through `set_item` and `add_head`, so what it keeps cannot fall behind what
// it holds.
//
// Const use from several threads at once is safe; a change needs the store to
// itself. Copies are independent values: a copy shares what it holds with
// the original until either changes, and then the changing one copies only
// the chunks of its maps that the change falls in (never the revisions,
// which are immutable). A copy costs about nothing, and a change of one item
// about a hundred items, however large the store.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/piece_text.hpp"
#include "core/result.hpp"
#include "core/sync/chunked_map.hpp"
#include "core/sync/history.hpp"
#include "core/sync/revision.hpp"

namespace core::sync {

// Item key → the item's revisions, both in ascending byte order.
using Revisions = ChunkedMap<std::string, ItemRevisions>;

inline constexpr std::string_view store_format = "divadi-sync-1";

class Store {
 public:
  // A stamp that a store keeps while it holds the same items: any change
  // gives it a new one, copies share it. Holding a stamp keeps it unique, so
  // a kept stamp that equals a store's says the store is unchanged since.
  using Stamp = std::shared_ptr<const char>;

  Store(std::string format, std::string library);
  // A moved store stays usable, so moving is copying (a copy is cheap).
  Store(const Store&) = default;
  Store& operator=(const Store&) = default;

  [[nodiscard]] const std::string& format() const { return format_; }
  [[nodiscard]] const std::string& library() const { return library_; }
  [[nodiscard]] const Revisions& revisions() const { return contents_->revisions; }
  [[nodiscard]] const Stamp& stamp() const { return stamp_; }

  // Puts `revisions` in place of what the item `key` holds, adding the item
  // when the store has none; returns what the item held before, if anything.
  std::optional<ItemRevisions> set_item(std::string key, ItemRevisions revisions);
  // Takes the item out of the store; returns what it held, if anything.
  std::optional<ItemRevisions> remove_item(std::string_view key);

  // Empties the store, calling `f(key, revisions)` for each item in key
  // order as `ChunkedMap::drain` does: for a store about to be dropped, whose
  // revisions' values can then be moved out (`Revision::take_value`) where
  // no copy of the store shares them.
  template <class F>
  void drain(F&& f) {
    own().revisions.drain(f);
    contents_ = std::make_shared<Contents>();
  }

  // Files `revision` under its revision id in the item `key`, adding the
  // item when the store has none. It must pass `check_revision`, and its
  // parents must be the item's heads (`item_heads`), as a commit makes it.
  // Answers false, changing nothing, when the item holds that id already.
  // Over an item whose history passed, an ordinary revision later than all
  // of it costs about itself, without a walk of the item's history.
  bool add_head(std::string_view key, const Revision& revision);
  // Takes back the revision `id` that `add_head` just filed in the item
  // `key`, leaving the item as it was before.
  void take_back_head(std::string_view key, std::string_view id);

  [[nodiscard]] std::size_t revision_count() const { return contents_->revision_count; }
  // The length of `store_to_text(*this)`.
  [[nodiscard]] std::size_t text_size() const;
  // The length `text_size` comes to once `count` items that the store does
  // not hold are added, whose own texts (`"key":{...}`) are `items_text`
  // bytes long in all.
  [[nodiscard]] std::size_t text_size_with(std::size_t count, std::size_t items_text) const;
  // The length of `"key":{"id":text}`, the text of an item with one
  // revision, whose own text is `revision_text` bytes long.
  [[nodiscard]] static std::size_t one_revision_item_size(std::string_view key, std::size_t revision_text);
  // The message of the first item, in key order, that fails the item part of
  // the store check (`check_item`); none when every item passes. Valid until
  // the store changes.
  [[nodiscard]] const Failure* first_item_failure() const;
  // The greatest clock over the history records of every item, (0, 0) for a
  // store without revisions; or the message of the first item, in key order,
  // whose history fails `check_history`.
  [[nodiscard]] Result<ChangeClock> greatest_clock() const;

  // Whether `item_heads(revisions(), key)` equals `ids`: read from the heads
  // kept with the item, without a walk of its history.
  [[nodiscard]] bool has_heads(std::string_view key, const RevisionIds& ids) const;

  // `sync::sole_head` of the item `key`, kept with the item: nullptr without
  // the item, or when it has no head or several. Valid until the store
  // changes.
  [[nodiscard]] const Revision* sole_head(std::string_view key) const;
  // Calls `f(key, head)` in key order for each item whose key starts with
  // `prefix`, `head` being its `sole_head`: a walk over a kind of item that
  // reads no history.
  template <class F>
  void for_each_sole_head(std::string_view prefix, F&& f) const {
    const auto& facts = contents_->facts;
    for (auto it = facts.lower_bound(prefix); it != facts.end() && it->first.starts_with(prefix); ++it)
      f(std::string_view(it->first), it->second.head ? &*it->second.head : nullptr);
  }

  // The keys of the items in conflict: more than one head.
  [[nodiscard]] const std::set<std::string, std::less<>>& conflicted() const { return contents_->conflicted; }

  // Appends the items of `store_to_text`, comma-separated, in key order,
  // referring to the revisions' texts (`append_item_text`).
  void append_items_text(json::PieceText& text) const;

  // Calls `f(key, heads)` for each item in key order, where `heads` is the
  // text that `append_heads_member` writes for it (kept with the item).
  template <class F>
  void for_each_heads_member(F&& f) const {
    for (const auto& [key, facts] : contents_->facts) f(key, facts.heads);
  }

 private:
  struct Facts {
    std::size_t text_size = 0;  // "key":{...}
    std::size_t revisions = 0;
    std::string heads;             // "key":["head",...]
    std::optional<Revision> head;  // the one head, if there is one
    bool conflicted = false;
    std::optional<Failure> check;
    std::optional<Failure> history;
    std::optional<ChangeClock> greatest;  // with a passing history and revisions
  };

  struct Contents {
    Revisions revisions;
    ChunkedMap<std::string, Facts> facts;
    std::size_t items_size = 0;
    std::size_t revision_count = 0;
    // Of items that fail or are in conflict: few, if any, so these are
    // copied whole.
    std::set<std::string, std::less<>> failing;
    std::set<std::string, std::less<>> broken_histories;
    std::set<std::string, std::less<>> conflicted;
    ChunkedMap<ChangeClock, std::size_t> clocks;  // each item's greatest clock, counted
  };

  [[nodiscard]] static Facts facts_of(std::string_view key, const ItemRevisions& revisions);
  // Brings `facts` up to date after `added` joined `revisions` as their one
  // head, from what they said before; false, changing nothing, where only
  // the full check can tell.
  [[nodiscard]] static bool add_head_facts(Facts& facts, std::string_view key, const ItemRevisions& revisions,
                                           ItemRevisions::const_iterator added);
  // The contents to change: copied first while another store shares them.
  Contents& own();
  static void count_in(Contents& c, std::string_view key, const Facts& facts);
  static void count_out(Contents& c, std::string_view key, const Facts& facts);

  std::string format_;
  std::string library_;
  std::size_t frame_size_ = 0;  // everything but the items and the commas between them
  std::shared_ptr<Contents> contents_;
  Stamp stamp_;
};

// The canonical text of the whole store: `format`, `library` and `revisions`,
// items and their revisions in ascending key order, without white space.
[[nodiscard]] std::string store_to_text(const Store& store);
// The same, referring to the revisions' kept texts (valid while the store's
// revisions live, which copies of the store share).
void append_store_text(json::PieceText& text, const Store& store);

// Appends `"key":{"id":text,...}`, the item's part of `store_to_text`:
// keys, ids and punctuation are written, the revisions' texts referred to.
void append_item_text(json::PieceText& text, std::string_view key, const ItemRevisions& revisions);

// The heads of the item `key` in `revisions`: its revision ids that none of
// its revisions names as a parent; empty when there is no such item.
[[nodiscard]] RevisionIds item_heads(const Revisions& revisions, std::string_view key);

}  // namespace core::sync
