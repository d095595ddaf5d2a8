#pragma once
// A sorted map held in chunks of consecutive keys, which copies share.
//
// Copying the map copies one pointer per chunk; a change copies only the
// chunk it falls in, and only while another map still shares that chunk. A
// store of thousands of items therefore changes one item for the price of
// about a hundred, and the copy it replaced frees no more than that. Reading
// is that of a `std::map`: iteration in key order, `find`, `lower_bound`.
//
// Const use from several threads at once is safe; a change needs the map to
// itself (its chunks it shares with others are copied first, never changed).

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace core::sync {

template <class Key, class Value, class Compare = std::less<>>
class ChunkedMap {
 public:
  using Chunk = std::map<Key, Value, Compare>;
  using value_type = typename Chunk::value_type;

  // A chunk splits in two halves past `max_chunk` entries, and one that
  // falls below a quarter of it joins a neighbour where both fit together.
  static constexpr std::size_t max_chunk = 128;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ChunkedMap::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    const_iterator() = default;
    reference operator*() const { return *at_; }
    pointer operator->() const { return &*at_; }
    const_iterator& operator++() {
      if (++at_ == (*chunks_)[chunk_]->end()) settle(chunk_ + 1);
      return *this;
    }
    const_iterator operator++(int) {
      auto before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.chunk_ == b.chunk_ && (a.chunks_ == nullptr || a.chunk_ == a.chunks_->size() || a.at_ == b.at_);
    }

   private:
    friend class ChunkedMap;
    using Chunks = std::vector<std::shared_ptr<Chunk>>;
    const_iterator(const Chunks* chunks, std::size_t chunk, typename Chunk::const_iterator at)
        : chunks_(chunks), chunk_(chunk), at_(at) {}
    // At the first entry of chunk `chunk`, or the end; chunks are never empty.
    void settle(std::size_t chunk) {
      chunk_ = chunk;
      if (chunk_ < chunks_->size()) at_ = (*chunks_)[chunk_]->begin();
    }

    const Chunks* chunks_ = nullptr;
    std::size_t chunk_ = 0;
    typename Chunk::const_iterator at_{};
  };

  [[nodiscard]] const_iterator begin() const {
    return {&chunks_, 0, empty() ? typename Chunk::const_iterator{} : chunks_.front()->begin()};
  }
  [[nodiscard]] const_iterator end() const { return {&chunks_, chunks_.size(), {}}; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }

  template <class K>
  [[nodiscard]] const_iterator find(const K& key) const {
    const std::size_t chunk = chunk_for(key);
    if (chunk == chunks_.size()) return end();
    const auto at = chunks_[chunk]->find(key);
    return at == chunks_[chunk]->end() ? end() : const_iterator{&chunks_, chunk, at};
  }
  template <class K>
  [[nodiscard]] const_iterator lower_bound(const K& key) const {
    const std::size_t chunk = chunk_for(key);
    if (chunk == chunks_.size()) return end();
    return {&chunks_, chunk, chunks_[chunk]->lower_bound(key)};
  }
  template <class K>
  [[nodiscard]] bool contains(const K& key) const {
    return find(key) != end();
  }
  template <class K>
  [[nodiscard]] std::size_t count(const K& key) const {
    return contains(key) ? 1 : 0;
  }
  // The value under `key`, which the caller knows to be there.
  template <class K>
  [[nodiscard]] const Value& at(const K& key) const {
    const auto found = find(key);
    if (found == end()) std::abort();
    return found->second;
  }
  // The entry with the greatest key; nullptr when the map is empty.
  [[nodiscard]] const value_type* last() const { return empty() ? nullptr : &*chunks_.back()->rbegin(); }

  // The chunks in key order, for caches of what is worked out from each: a
  // chunk that someone holds is never changed (it is copied first), so a
  // held chunk that equals one of the map's holds the same entries.
  [[nodiscard]] std::size_t chunk_count() const { return chunks_.size(); }
  [[nodiscard]] std::shared_ptr<const Chunk> chunk(std::size_t i) const { return chunks_[i]; }
  // Calls `f(entry)`, in key order until it answers false, for each entry
  // outside the chunks this map shares with `other`: a shared chunk holds
  // `other`'s very entries, which a walk comparing the two maps passes over.
  template <class F>
  void for_each_not_shared(const ChunkedMap& other, F&& f) const {
    for (const auto& chunk : chunks_) {
      const std::size_t at = other.chunk_for(chunk->begin()->first);
      if (at < other.chunks_.size() && other.chunks_[at] == chunk) continue;
      for (const auto& entry : *chunk)
        if (!f(entry)) return;
    }
  }

  // The chunk where the keys from `key` on begin; `chunk_count()` when none.
  template <class K>
  [[nodiscard]] std::size_t chunk_index(const K& key) const {
    return chunk_for(key);
  }

  // The value under `key`, to change in place; nullptr when there is none.
  template <class K>
  [[nodiscard]] Value* changing(const K& key) {
    const std::size_t chunk = chunk_for(key);
    if (chunk == chunks_.size()) return nullptr;
    const auto at = chunks_[chunk]->find(key);
    if (at == chunks_[chunk]->end()) return nullptr;
    // A chunk that only this map holds is changed where the key was found.
    if (chunks_[chunk].use_count() == 1) return &at->second;
    return &own(chunk).find(key)->second;
  }

  // The value at `at`, to change in place: `at` is an iterator of this map,
  // or of a map that shares `at`'s chunk with it. The entry is searched for
  // again only where that chunk is shared and must be copied first.
  [[nodiscard]] Value* changing(const const_iterator& at) {
    if (chunks_[at.chunk_].use_count() == 1) return &const_cast<Value&>(at.at_->second);
    return &own(at.chunk_).find(at.at_->first)->second;
  }

  // Puts `value` under `key`; returns what the key held before, if anything.
  std::optional<Value> put(Key key, Value value) {
    if (chunks_.empty()) {
      chunks_.push_back(std::make_shared<Chunk>());
      chunks_.back()->emplace(std::move(key), std::move(value));
      size_ = 1;
      return std::nullopt;
    }
    // Keys that come in ascending order, as an import into a new library
    // puts them and as commits put their clocks, go at the end with one
    // comparison rather than a search.
    const bool last = Compare{}(chunks_.back()->rbegin()->first, key);
    // Such a run fills its chunks whole: past a full last chunk it starts a
    // new one, where a split would move half of the entries just put.
    if (last && chunks_.back()->size() >= max_chunk) {
      chunks_.push_back(std::make_shared<Chunk>());
      chunks_.back()->emplace(std::move(key), std::move(value));
      ++size_;
      return std::nullopt;
    }
    const std::size_t chunk = last ? chunks_.size() - 1 : std::min(chunk_for(key), chunks_.size() - 1);
    Chunk& entries = own(chunk);
    if (last) {
      entries.emplace_hint(entries.end(), std::move(key), std::move(value));
    } else {
      // Where the key is there, neither argument is moved from.
      auto [at, made] = entries.try_emplace(std::move(key), std::move(value));
      if (!made) return std::exchange(at->second, std::move(value));
    }
    ++size_;
    if (entries.size() > max_chunk) split(chunk);
    return std::nullopt;
  }

  // Puts `value` under `key`, which the map does not hold, before `at`: what
  // `lower_bound(key)` answered on this map, or on a map that shares the
  // chunk of `at` with it, while neither changed. The entry goes in there
  // without a second search, unless that chunk is shared and must be copied
  // first or `at` is the end.
  void put_new(const const_iterator& at, Key key, Value value) {
    if (at.chunks_ == nullptr || at.chunk_ >= at.chunks_->size() || at.chunk_ >= chunks_.size() ||
        (*at.chunks_)[at.chunk_] != chunks_[at.chunk_] || chunks_[at.chunk_].use_count() > 1) {
      (void)put(std::move(key), std::move(value));
      return;
    }
    Chunk& entries = *chunks_[at.chunk_];
    entries.emplace_hint(at.at_, std::move(key), std::move(value));
    ++size_;
    if (entries.size() > max_chunk) split(at.chunk_);
  }

  // Empties the map, calling `f(key, value)` in key order for each entry:
  // the value as an rvalue out of a chunk that only this map holds, as a
  // const reference into one that it shares, so that `f` copies only what it
  // keeps of those.
  template <class F>
  void drain(F&& f) {
    for (auto& chunk : chunks_) {
      const bool shared = chunk.use_count() > 1;
      for (auto& [key, value] : *chunk) {
        if (shared) f(key, std::as_const(value));
        else f(key, std::move(value));
      }
    }
    chunks_.clear();
    size_ = 0;
  }

  // Takes the entry under `key` out of the map; returns its value, if any.
  template <class K>
  std::optional<Value> take(const K& key) {
    const std::size_t chunk = chunk_for(key);
    if (chunk == chunks_.size() || !chunks_[chunk]->contains(key)) return std::nullopt;
    Chunk& entries = own(chunk);
    auto node = entries.extract(entries.find(key));
    --size_;
    if (entries.size() < max_chunk / 4) join(chunk);
    return std::optional<Value>(std::move(node.mapped()));
  }

 private:
  // The first chunk whose greatest key is not less than `key`; the number of
  // chunks when there is none.
  template <class K>
  [[nodiscard]] std::size_t chunk_for(const K& key) const {
    const Compare less;
    // A key past the greatest, as each of an ascending run of new keys is,
    // is answered with one comparison.
    if (chunks_.empty() || less(chunks_.back()->rbegin()->first, key)) return chunks_.size();
    const auto found = std::partition_point(
        chunks_.begin(), chunks_.end(), [&](const std::shared_ptr<Chunk>& c) { return less(c->rbegin()->first, key); });
    return static_cast<std::size_t>(found - chunks_.begin());
  }

  // The chunk to change: copied first while another map shares it. Only this
  // map holds it when the count is one, so no other thread can start sharing
  // it meanwhile.
  Chunk& own(std::size_t chunk) {
    if (chunks_[chunk].use_count() > 1) chunks_[chunk] = std::make_shared<Chunk>(*chunks_[chunk]);
    return *chunks_[chunk];
  }

  void split(std::size_t chunk) {
    Chunk& lower = *chunks_[chunk];
    auto upper = std::make_shared<Chunk>();
    auto at = std::next(lower.begin(), static_cast<std::ptrdiff_t>(lower.size() / 2));
    while (at != lower.end()) upper->insert(upper->end(), lower.extract(at++));
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
  }

  // Drops the chunk `chunk` when it is empty, else joins it with its next
  // (or, the last, its previous) neighbour where both fit in one.
  void join(std::size_t chunk) {
    if (chunks_[chunk]->empty()) {
      chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk));
      return;
    }
    if (chunks_.size() < 2) return;
    const std::size_t first = chunk + 1 < chunks_.size() ? chunk : chunk - 1;
    if (chunks_[first]->size() + chunks_[first + 1]->size() > max_chunk) return;
    Chunk& into = own(first);
    into.merge(own(first + 1));
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first) + 1);
  }

  std::vector<std::shared_ptr<Chunk>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace core::sync
