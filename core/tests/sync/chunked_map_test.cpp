#include "core/sync/chunked_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace core::sync {
namespace {

using Map = ChunkedMap<std::string, int>;
using Oracle = std::map<std::string, int, std::less<>>;

std::string key_of(unsigned n) {
  std::string key = "k" + std::to_string(n);
  return std::string(6 - key.size(), '0') + key;
}

void expect_same(const Map& map, const Oracle& oracle) {
  ASSERT_EQ(map.size(), oracle.size());
  ASSERT_EQ(map.empty(), oracle.empty());
  ASSERT_TRUE(std::equal(map.begin(), map.end(), oracle.begin(), oracle.end()));
  if (!oracle.empty()) {
    EXPECT_EQ(*map.last(), *oracle.rbegin());
  }
}

// Random puts, replacements and takes (chunks splitting and joining) read
// back as the same std::map, by iteration, lookup and lower bound.
TEST(ChunkedMap, ReadsAsAMapThroughRandomChanges) {
  std::mt19937 random(7);
  Map map;
  Oracle oracle;
  for (int step = 0; step < 6000; ++step) {
    // Grows first, then mostly shrinks, so that chunks both split and join.
    const bool grow = step < 3000 ? random() % 4 != 0 : random() % 4 == 0;
    const std::string key = key_of(random() % 1000);
    if (grow) {
      const int value = static_cast<int>(random() % 100);
      const auto held = oracle.find(key);
      const auto before = map.put(key, value);
      EXPECT_EQ(before.has_value(), held != oracle.end());
      if (before) {
        EXPECT_EQ(*before, held->second);
      }
      oracle.insert_or_assign(key, value);
    } else {
      const auto taken = map.take(key);
      const auto held = oracle.find(key);
      ASSERT_EQ(taken.has_value(), held != oracle.end());
      if (taken) {
        EXPECT_EQ(*taken, held->second);
        oracle.erase(held);
      }
    }
    if (step % 100 != 0) continue;
    expect_same(map, oracle);
    for (unsigned n = 0; n < 1001; n += 13) {
      const std::string probe = key_of(n);
      EXPECT_EQ(map.contains(probe), oracle.contains(probe));
      const auto bound = oracle.lower_bound(probe);
      if (bound == oracle.end()) {
        EXPECT_EQ(map.lower_bound(probe), map.end());
      } else {
        EXPECT_EQ(*map.lower_bound(probe), *bound);
      }
    }
  }
  expect_same(map, oracle);
}

// Keys put in ascending order (the end of the map, where no search is
// made) read back as the same std::map, filling chunk after chunk whole; a
// copy taken on the way keeps what it held (its last chunk, shared while
// full, is not changed by the puts after it), the last key put again is
// replaced, not added, and a key put into a full chunk splits it.
TEST(ChunkedMap, AscendingPutsGoAtTheEnd) {
  Map map;
  Oracle oracle;
  Map copy;
  Oracle copied;
  Map full_copy;
  Oracle full_copied;
  for (unsigned n = 0; n < 600; ++n) {
    if (n == 300) {
      copy = map;
      copied = oracle;
    }
    ASSERT_FALSE(map.put(key_of(n * 2), static_cast<int>(n)).has_value());
    oracle.emplace(key_of(n * 2), static_cast<int>(n));
    if (n % 50 == 0) expect_same(map, oracle);
    if (n == 255) {
      full_copy = map;
      full_copied = oracle;
    }
  }
  EXPECT_EQ(map.chunk_count(), (600 + Map::max_chunk - 1) / Map::max_chunk);
  EXPECT_EQ(map.put(key_of(1198), -1), std::optional<int>(599));
  oracle[key_of(1198)] = -1;
  EXPECT_FALSE(map.put(key_of(1197), 7).has_value());
  oracle.emplace(key_of(1197), 7);
  EXPECT_FALSE(map.put(key_of(1), 1).has_value());
  oracle.emplace(key_of(1), 1);
  EXPECT_EQ(map.chunk_count(), (600 + Map::max_chunk - 1) / Map::max_chunk + 1);
  expect_same(map, oracle);
  expect_same(copy, copied);
  expect_same(full_copy, full_copied);
}

// A copy keeps what it held while the original changes, and the other way
// round: shared chunks are copied before they change.
TEST(ChunkedMap, CopiesAreIndependent) {
  Map map;
  Oracle oracle;
  for (unsigned n = 0; n < 500; ++n) {
    map.put(key_of(n), static_cast<int>(n));
    oracle.emplace(key_of(n), n);
  }
  Map copy = map;
  Oracle copied = oracle;
  *map.changing(key_of(10)) = -1;
  // Found in the copy, in a chunk both share: changed in the map, not in
  // the copy; then found in the map, in that chunk as the map copied it.
  *map.changing(copy.find(key_of(400))) = -2;
  *map.changing(map.find(key_of(401))) = -3;
  (void)map.take(key_of(20));
  map.put(key_of(600), 6);
  oracle[key_of(10)] = -1;
  oracle[key_of(400)] = -2;
  oracle[key_of(401)] = -3;
  oracle.erase(key_of(20));
  oracle.emplace(key_of(600), 6);
  for (unsigned n = 100; n < 300; ++n) {
    (void)copy.take(key_of(n));
    copied.erase(key_of(n));
  }
  expect_same(map, oracle);
  expect_same(copy, copied);
}

// New keys put where their lower bound was found, in random order (chunks
// splitting under them), read back as a std::map: the bound found on the
// map itself, on a copy sharing the chunk (which keeps what it held), or
// at the end of the map.
TEST(ChunkedMap, NewKeysGoWhereTheirBoundWasFound) {
  std::mt19937 random(11);
  std::vector<unsigned> order(2000);
  for (unsigned n = 0; n < order.size(); ++n) order[n] = n;
  std::shuffle(order.begin(), order.end(), random);
  Map map;
  Oracle oracle;
  Map copy;
  Oracle copied;
  for (std::size_t step = 0; step < order.size(); ++step) {
    const std::string key = key_of(order[step]);
    if (step % 300 == 0) {
      copy = map;
      copied = oracle;
    }
    // Every third bound is the copy's, while it shares the map's chunks.
    const bool from_copy = step % 3 == 0 && step % 300 < 150;
    if (from_copy) {
      map.put_new(copy.lower_bound(key), key, static_cast<int>(step));
    } else {
      map.put_new(map.lower_bound(key), key, static_cast<int>(step));
    }
    oracle.emplace(key, static_cast<int>(step));
    if (step % 100 == 0) {
      expect_same(map, oracle);
      expect_same(copy, copied);
    }
  }
  expect_same(map, oracle);
  expect_same(copy, copied);
}

// Draining gives every entry in key order and leaves the map empty; only the
// chunk that the map no longer shares with its copy gives its values to move,
// so the copy keeps reading as it did.
TEST(ChunkedMap, DrainMovesOnlyWhatNoCopyShares) {
  using Texts = ChunkedMap<std::string, std::string>;
  Texts map;
  std::map<std::string, std::string, std::less<>> oracle;
  for (unsigned n = 0; n < 500; ++n) {
    map.put(key_of(n), std::string(40, 'a') + key_of(n));
    oracle.emplace(key_of(n), std::string(40, 'a') + key_of(n));
  }
  const Texts copy = map;
  *map.changing(key_of(10)) = "changed";
  std::vector<std::pair<std::string, std::string>> seen;
  std::vector<std::string> movable;
  const auto keep = [&](const std::string& key, std::string value) { seen.emplace_back(key, std::move(value)); };
  map.drain([&]<class V>(const std::string& key, V&& value) {
    if constexpr (!std::is_const_v<std::remove_reference_t<V>>) movable.push_back(key);
    keep(key, std::forward<V>(value));
  });
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  oracle[key_of(10)] = "changed";
  EXPECT_TRUE(std::equal(seen.begin(), seen.end(), oracle.begin(), oracle.end(),
                         [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }));
  ASSERT_FALSE(movable.empty());
  EXPECT_LE(movable.size(), Texts::max_chunk);
  EXPECT_NE(std::find(movable.begin(), movable.end(), key_of(10)), movable.end());
  for (unsigned n = 0; n < 500; ++n) EXPECT_EQ(copy.at(key_of(n)), std::string(40, 'a') + key_of(n));
}

// The walk beside another map visits, in key order, every entry that the
// other does not hold as it is, and passes over the chunks the two share: a
// copy with a few changes visits a few chunks, an equal map built on its own
// visits everything.
TEST(ChunkedMap, WalkBesideAnotherPassesOverSharedChunks) {
  Map original;
  Map separate;
  for (unsigned n = 0; n < 2000; n += 2) {
    original.put(key_of(n), static_cast<int>(n));
    separate.put(key_of(n), static_cast<int>(n));
  }
  const auto visited = [](const Map& map, const Map& other) {
    std::vector<Map::value_type> seen;
    map.for_each_not_shared(other, [&](const Map::value_type& entry) {
      seen.push_back(entry);
      return true;
    });
    return seen;
  };
  EXPECT_TRUE(visited(Map(original), original).empty());
  EXPECT_EQ(visited(separate, original).size(), original.size());
  EXPECT_EQ(visited(original, Map()).size(), original.size());
  EXPECT_TRUE(visited(Map(), original).empty());

  std::mt19937 random(11);
  for (int round = 0; round < 30; ++round) {
    Map copy = original;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::string key = key_of(random() % 2001);
      switch (random() % 3) {
        case 0: copy.put(key, -1); break;
        case 1: (void)copy.take(key); break;
        default:
          if (int* value = copy.changing(key)) *value += 1;
      }
    }
    const auto seen = visited(copy, original);
    ASSERT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LE(seen.size(), static_cast<std::size_t>(changes) * 2 * Map::max_chunk);
    for (const auto& entry : copy) {
      const auto held = original.find(entry.first);
      if (held != original.end() && held->second == entry.second) continue;
      EXPECT_TRUE(std::binary_search(seen.begin(), seen.end(), entry)) << entry.first;
    }
  }

  int calls = 0;
  separate.for_each_not_shared(original, [&](const Map::value_type&) { return ++calls < 3; });
  EXPECT_EQ(calls, 3);
}

// Lookups of absent keys, before the first, past the last and between.
TEST(ChunkedMap, AbsentKeys) {
  Map map;
  EXPECT_EQ(map.find("a"), map.end());
  EXPECT_EQ(map.lower_bound("a"), map.end());
  EXPECT_EQ(map.changing("a"), nullptr);
  EXPECT_FALSE(map.take("a"));
  EXPECT_EQ(map.last(), nullptr);
  EXPECT_EQ(map.begin(), map.end());
  for (unsigned n = 0; n < 300; n += 2) map.put(key_of(n), 1);
  for (const std::string& key : {std::string("0"), key_of(1), key_of(151), std::string("z")}) {
    EXPECT_EQ(map.find(key), map.end()) << key;
    EXPECT_EQ(map.changing(key), nullptr) << key;
    EXPECT_FALSE(map.take(key)) << key;
  }
  EXPECT_EQ(map.lower_bound("0")->first, key_of(0));
  EXPECT_EQ(map.lower_bound(key_of(151))->first, key_of(152));
  EXPECT_EQ(map.lower_bound("z"), map.end());
  EXPECT_EQ(map.size(), 150u);
}

}  // namespace
}  // namespace core::sync
