#pragma once
// Random item histories for the property tests: ordinary revisions of a few
// devices that fork and join, with clocks that tie and run backwards and with
// values that repeat and deletions among them.

#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/sync/revision.hpp"

namespace core::sync::fixtures {

class RandomHistory {
 public:
  explicit RandomHistory(std::uint64_t seed) : rng_(seed) {}

  [[nodiscard]] int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  [[nodiscard]] bool chance(int percent) { return below(100) < percent; }
  [[nodiscard]] std::mt19937_64& engine() { return rng_; }

  [[nodiscard]] std::optional<json::Value> value() {
    switch (below(5)) {
      case 0: return std::nullopt;
      case 1: return json::Value(below(3));
      case 2: return json::Value(below(2) == 0 ? 1.0 : 0.5);
      case 3: return json::Value{{"title", "Nummer " + std::to_string(below(3))}};
      default: return json::Value("tekst " + std::to_string(below(4)));
    }
  }

  [[nodiscard]] std::string actor() {
    static constexpr const char* devices[] = {"pc", "tab", "telefoon-2"};
    return std::string(devices[below(3)]) + ":w" + std::to_string(1 + below(40)) + "-" + std::to_string(below(3));
  }

  // Up to three revisions of `item`, any of them, not only its heads.
  [[nodiscard]] RevisionIds parents(const ItemRevisions& item) {
    RevisionIds out;
    if (item.empty()) return out;
    const int wanted = below(4);
    for (int i = 0; i < wanted; ++i) out.insert(std::next(item.begin(), below(static_cast<int>(item.size())))->first);
    return out;
  }

  // Adds `count` ordinary revisions to the item `key`, each filed under its id.
  void grow(const std::string& key, ItemRevisions& item, int count) {
    for (int i = 0; i < count; ++i) {
      Revision revision(key, actor(), parents(item), value());
      item.insert_or_assign(revision.revision_id(), revision);
    }
  }

 private:
  std::mt19937_64 rng_;
};

}  // namespace core::sync::fixtures
