#include "core/sync/store.hpp"

#include "core/json/canonical.hpp"
#include "core/sync/revision_check.hpp"
#include "core/sync/store_frame.hpp"

namespace core::sync {
namespace {

// The length of `"key":{}`, an item's text without its revisions, from the
// length of the key's text.
std::size_t empty_item_text_size(std::size_t key_text) { return key_text + 3; }

// The length of `"id":text`, one revision's member in its item's text, from
// the lengths of the id's text and the revision's.
std::size_t revision_member_size(std::size_t id_text, std::size_t revision_text) { return id_text + 1 + revision_text; }

// The length of `"key":{"id":text,...}`, the item's text in the store's.
std::size_t item_text_size(std::string_view key, const ItemRevisions& revisions) {
  std::size_t size = empty_item_text_size(json::string_text_size(key)) + (revisions.empty() ? 0 : revisions.size() - 1);
  for (const auto& [id, revision] : revisions)
    size += revision_member_size(json::string_text_size(id), revision.text_size());
  return size;
}

}  // namespace

void append_item_text(json::PieceText& text, std::string_view key, const ItemRevisions& revisions) {
  std::string& out = text.written();
  json::append_string(out, key);
  out += ":{";
  bool first = true;
  for (const auto& [id, revision] : revisions) {
    if (!first) out.push_back(',');
    first = false;
    json::append_string(out, id);
    out.push_back(':');
    text.refer(revision.text());
  }
  out.push_back('}');
}

Store::Store(std::string format, std::string library)
    : format_(std::move(format)),
      library_(std::move(library)),
      contents_(std::make_shared<Contents>()),
      stamp_(std::make_shared<const char>()) {
  std::string frame;
  append_frame_start(frame, format_, library_);
  frame_size_ = frame.size() + frame_end.size();
}

std::size_t Store::text_size() const {
  const Contents& c = *contents_;
  return frame_size_ + c.items_size + (c.revisions.empty() ? 0 : c.revisions.size() - 1);
}

std::size_t Store::text_size_with(std::size_t count, std::size_t items_text) const {
  const Contents& c = *contents_;
  const std::size_t items = c.revisions.size() + count;
  return frame_size_ + c.items_size + items_text + (items == 0 ? 0 : items - 1);
}

std::size_t Store::one_revision_item_size(std::string_view key, std::size_t revision_text) {
  // A revision id is 64 hexadecimal digits, which need no escape.
  constexpr std::size_t id_text = 64 + 2;
  return empty_item_text_size(json::string_text_size(key)) + revision_member_size(id_text, revision_text);
}

const Failure* Store::first_item_failure() const {
  const Contents& c = *contents_;
  if (c.failing.empty()) return nullptr;
  return &*c.facts.find(*c.failing.begin())->second.check;
}

Result<ChangeClock> Store::greatest_clock() const {
  const Contents& c = *contents_;
  if (!c.broken_histories.empty()) return unexpected(*c.facts.find(*c.broken_histories.begin())->second.history);
  if (c.clocks.empty()) return ChangeClock{};
  return c.clocks.last()->first;
}

Store::Contents& Store::own() {
  // Only this store can hold the contents when the count is one, so no other
  // thread can start sharing them meanwhile.
  if (contents_.use_count() > 1) contents_ = std::make_shared<Contents>(*contents_);
  // A stamp that no one else holds can be compared with nothing: keeping it
  // spares an allocation on each of many changes in a row.
  if (stamp_.use_count() > 1) stamp_ = std::make_shared<const char>();
  return *contents_;
}

std::optional<ItemRevisions> Store::set_item(std::string key, ItemRevisions revisions) {
  auto facts = facts_of(key, revisions);
  Contents& c = own();
  if (const auto held = c.facts.find(key); held != c.facts.end()) count_out(c, key, held->second);
  count_in(c, key, facts);
  c.facts.put(key, std::move(facts));
  return c.revisions.put(std::move(key), std::move(revisions));
}

std::optional<ItemRevisions> Store::remove_item(std::string_view key) {
  if (!contents_->facts.contains(key)) return std::nullopt;
  Contents& c = own();
  count_out(c, key, *c.facts.take(key));
  return c.revisions.take(key);
}

bool Store::add_head(std::string_view key, const Revision& revision) {
  const std::string& id = revision.revision_id();
  // Where the item is, or where a new one goes in.
  const auto held = contents_->revisions.lower_bound(key);
  const bool new_item = held == contents_->revisions.end() || held->first != key;
  if (!new_item && held->second.contains(id)) return false;
  Contents& c = own();
  if (new_item) {
    ItemRevisions revisions;
    revisions.emplace(id, revision);
    Facts facts;
    if (!add_head_facts(facts, key, revisions, revisions.begin())) facts = facts_of(key, revisions);
    count_in(c, key, facts);
    c.facts.put(std::string(key), std::move(facts));
    c.revisions.put_new(held, std::string(key), std::move(revisions));
    return true;
  }
  ItemRevisions& revisions = *c.revisions.changing(held);
  const auto added = revisions.emplace(id, revision).first;
  Facts& facts = *c.facts.changing(key);
  count_out(c, key, facts);
  if (!add_head_facts(facts, key, revisions, added)) facts = facts_of(key, revisions);
  count_in(c, key, facts);
  return true;
}

void Store::take_back_head(std::string_view key, std::string_view id) {
  Contents& c = own();
  ItemRevisions& revisions = *c.revisions.changing(key);
  Facts& facts = *c.facts.changing(key);
  count_out(c, key, facts);
  revisions.erase(revisions.find(id));
  if (revisions.empty()) {
    (void)c.facts.take(key);
    (void)c.revisions.take(key);
    return;
  }
  facts = facts_of(key, revisions);
  count_in(c, key, facts);
}

bool Store::add_head_facts(Facts& facts, std::string_view key, const ItemRevisions& revisions,
                           ItemRevisions::const_iterator added) {
  const auto& [id, revision] = *added;
  if (facts.check || facts.history || actor_kind(revision.actor()) != ActorKind::ordinary) return false;
  // Below a revision that follows every head, a history that passed keeps
  // every record; the new one's is its own clock when that comes after the
  // item's every clock (else it would be raised, which the walk decides).
  const ChangeClock clock = actor_clock(revision.actor());
  if (facts.greatest && clock <= *facts.greatest) return false;
  // A comma comes before any revision but the first.
  const std::size_t key_text = json::string_text_size(key), id_text = json::string_text_size(id);
  if (facts.revisions == 0) facts.text_size = empty_item_text_size(key_text);
  else facts.text_size += 1;
  facts.text_size += revision_member_size(id_text, revision.text_size());
  facts.revisions = revisions.size();
  facts.heads.clear();
  append_heads_member(facts.heads, key, id);
  facts.head = revision;
  facts.conflicted = false;
  if (auto checked = check_filed(key, id, revision, revisions, clock); !checked) facts.check = checked.error();
  facts.greatest = clock;
  return true;
}

Store::Facts Store::facts_of(std::string_view key, const ItemRevisions& revisions) {
  Facts facts;
  facts.revisions = revisions.size();
  append_heads_member(facts.heads, key, revisions);
  if (const Revision* head = sync::sole_head(revisions)) facts.head = *head;
  facts.conflicted = revisions.size() > 1 && !facts.head && heads(revisions).size() > 1;
  facts.text_size = item_text_size(key, revisions);
  const auto history = check_history(revisions);
  if (auto checked = check_item(key, revisions, history); !checked) facts.check = checked.error();
  if (!history) {
    facts.history = history.error();
    return facts;
  }
  for (const auto& [id, record] : *history)
    if (!facts.greatest || record.clock() > *facts.greatest) facts.greatest = record.clock();
  return facts;
}

void Store::count_in(Contents& c, std::string_view key, const Facts& facts) {
  c.items_size += facts.text_size;
  c.revision_count += facts.revisions;
  if (facts.check) c.failing.emplace(key);
  if (facts.history) c.broken_histories.emplace(key);
  if (facts.conflicted) c.conflicted.emplace(key);
  if (!facts.greatest) return;
  // A commit's clock comes after every clock before it: no search finds it.
  const auto* last = c.clocks.last();
  if (last == nullptr || last->first < *facts.greatest) {
    c.clocks.put(*facts.greatest, 1);
  } else if (std::size_t* count = c.clocks.changing(*facts.greatest)) {
    ++*count;
  } else {
    c.clocks.put(*facts.greatest, 1);
  }
}

void Store::count_out(Contents& c, std::string_view key, const Facts& facts) {
  c.items_size -= facts.text_size;
  c.revision_count -= facts.revisions;
  for (auto* keys : {&c.failing, &c.broken_histories, &c.conflicted})
    if (const auto found = keys->find(key); found != keys->end()) keys->erase(found);
  if (!facts.greatest) return;
  std::size_t& count = *c.clocks.changing(*facts.greatest);
  if (--count == 0) (void)c.clocks.take(*facts.greatest);
}

std::string store_to_text(const Store& store) {
  json::PieceText text;
  append_store_text(text, store);
  return text.text();
}

void append_store_text(json::PieceText& text, const Store& store) {
  std::string& out = text.written();
  // Keys, ids and punctuation: about a tenth of a store of songs.
  out.reserve(out.size() + store.revision_count() * 128 + 256);
  append_frame_start(out, store.format(), store.library());
  store.append_items_text(text);
  text.written() += frame_end;
}

void Store::append_items_text(json::PieceText& text) const {
  bool first = true;
  for (const auto& [key, revisions] : contents_->revisions) {
    if (!first) text.written().push_back(',');
    first = false;
    append_item_text(text, key, revisions);
  }
}

const Revision* Store::sole_head(std::string_view key) const {
  const auto held = contents_->facts.find(key);
  return held != contents_->facts.end() && held->second.head ? &*held->second.head : nullptr;
}

RevisionIds item_heads(const Revisions& revisions, std::string_view key) {
  const auto it = revisions.find(key);
  if (it == revisions.end()) return {};
  return heads(it->second);
}

bool Store::has_heads(std::string_view key, const RevisionIds& ids) const {
  const auto held = contents_->facts.find(key);
  if (held == contents_->facts.end()) return ids.empty();
  // An item that passes the item check has each revision filed under its
  // revision id, so its one head's id is the one id listed.
  const Facts& facts = held->second;
  if (facts.head && !facts.check) return ids.size() == 1 && *ids.begin() == facts.head->revision_id();
  // The kept text is what append_heads_member writes for the item's heads,
  // in ascending order as `ids` are: the same text lists the same ids.
  thread_local std::string listed;
  listed.clear();
  append_heads_member(listed, key, ids);
  return listed == held->second.heads;
}

}  // namespace core::sync
