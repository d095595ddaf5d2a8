#include "core/sync/store.hpp"

#include "core/json/canonical.hpp"
#include "core/sync/revision_check.hpp"

namespace core::sync {
namespace {

std::size_t string_size(std::string_view text) {
  std::string quoted;
  json::append_string(quoted, text);
  return quoted.size();
}

void append_frame_start(std::string& out, const std::string& format, const std::string& library) {
  out += "{\"format\":";
  json::append_string(out, format);
  out += ",\"library\":";
  json::append_string(out, library);
  out += ",\"revisions\":{";
}

constexpr std::string_view frame_end = "}}";

}  // namespace

Store::Store(std::string format, std::string library) : format_(std::move(format)), library_(std::move(library)) {
  std::string frame;
  append_frame_start(frame, format_, library_);
  frame_size_ = frame.size() + frame_end.size();
}

std::size_t Store::text_size() const {
  return frame_size_ + items_size_ + (revisions_.empty() ? 0 : revisions_.size() - 1);
}

const Failure* Store::first_item_failure() const {
  if (failing_.empty()) return nullptr;
  return &*facts_.find(*failing_.begin())->second.check;
}

Result<ChangeClock> Store::greatest_clock() const {
  if (!broken_histories_.empty()) return unexpected(*facts_.find(*broken_histories_.begin())->second.history);
  if (clocks_.empty()) return ChangeClock{};
  return *clocks_.rbegin();
}

std::optional<ItemRevisions> Store::set_item(std::string key, ItemRevisions revisions) {
  auto facts = facts_of(key, revisions);
  std::optional<ItemRevisions> before = remove_item(key);
  count_in(key, facts);
  facts_.emplace(key, std::move(facts));
  revisions_.emplace(std::move(key), std::move(revisions));
  return before;
}

std::optional<ItemRevisions> Store::remove_item(std::string_view key) {
  const auto it = revisions_.find(key);
  if (it == revisions_.end()) return std::nullopt;
  const auto facts = facts_.find(key);
  count_out(it->first, facts->second);
  facts_.erase(facts);
  std::optional<ItemRevisions> before(std::move(it->second));
  revisions_.erase(it);
  return before;
}

Store::Facts Store::facts_of(const std::string& key, const ItemRevisions& revisions) {
  Facts facts;
  facts.revisions = revisions.size();
  facts.text_size = string_size(key) + 3 + (revisions.empty() ? 0 : revisions.size() - 1);  // :{ , }
  for (const auto& [id, revision] : revisions) facts.text_size += string_size(id) + 1 + revision.text_size();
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

void Store::count_in(const std::string& key, const Facts& facts) {
  items_size_ += facts.text_size;
  revision_count_ += facts.revisions;
  if (facts.check) failing_.insert(key);
  if (facts.history) broken_histories_.insert(key);
  if (facts.greatest) clocks_.insert(*facts.greatest);
}

void Store::count_out(const std::string& key, const Facts& facts) {
  items_size_ -= facts.text_size;
  revision_count_ -= facts.revisions;
  failing_.erase(key);
  broken_histories_.erase(key);
  if (facts.greatest) clocks_.erase(clocks_.find(*facts.greatest));
}

std::string store_to_text(const Store& store) {
  std::string out;
  append_store_text(out, store);
  return out;
}

void append_store_text(std::string& out, const Store& store) {
  out.reserve(out.size() + store.text_size());
  append_frame_start(out, store.format(), store.library());
  bool first_item = true;
  for (const auto& [key, revisions] : store.revisions()) {
    if (!first_item) out.push_back(',');
    first_item = false;
    json::append_string(out, key);
    out += ":{";
    bool first = true;
    for (const auto& [id, revision] : revisions) {
      if (!first) out.push_back(',');
      first = false;
      json::append_string(out, id);
      out.push_back(':');
      append_revision(out, revision);
    }
    out.push_back('}');
  }
  out += frame_end;
}

RevisionIds item_heads(const Revisions& revisions, std::string_view key) {
  const auto it = revisions.find(key);
  if (it == revisions.end()) return {};
  return heads(it->second);
}

}  // namespace core::sync
