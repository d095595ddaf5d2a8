#include "core/presets/preset_links.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace core::presets {
namespace {

using testing::message_of;
using testing::FakeStore;

// Ids that are UUID texts: "00000000-0000-4000-8000-" and twelve digits of n.
std::string id(int n) {
  std::string digits = std::to_string(n);
  return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

Preset preset(int n, std::vector<int> attached = {}) {
  Preset p{id(n), "P" + std::to_string(n), {}, std::nullopt, {}, std::nullopt, PresetOptions{}};
  for (const int a : attached) p.trigger.attached.push_back(id(a));
  return p;
}

void store(FakeStore& items, const Preset& p) { items.put_value("preset:" + p.id, preset_to_value(p)); }

Result<void> walk(const FakeStore& items, const Preset& checked, std::size_t& visits) {
  std::set<std::string, std::less<>> path;
  return check_attached_presets(items, checked, checked.id, path, visits);
}

// The off-preset id: none for a missing or empty field, refused when no UUID or byte-equal to the own id.
TEST(PairedPresetId, Rules) {
  auto p = preset(1);
  EXPECT_EQ(paired_preset_id(p).value(), std::nullopt);
  p.source_fields["divadi.paired_preset"] = "";
  EXPECT_EQ(paired_preset_id(p).value(), std::nullopt);
  p.source_fields["divadi.paired_preset"] = id(2);
  EXPECT_EQ(paired_preset_id(p).value(), std::optional<std::string>(id(2)));
  p.source_fields["divadi.paired_preset"] = "{" + id(2) + "}";
  EXPECT_EQ(paired_preset_id(p).value(), std::optional<std::string>("{" + id(2) + "}"));
  for (const std::string& bad : {id(1), std::string("Uit"), id(2) + " "}) {
    p.source_fields["divadi.paired_preset"] = bad;
    EXPECT_EQ(paired_preset_id(p).error().message, "Ongeldig gepaard preset") << bad;
  }
}

// Cycles through the preset being saved, and lists that name a preset twice, are refused.
TEST(CheckAttachedPresets, CyclesAndRepeats) {
  FakeStore items;
  std::size_t visits = 0;
  EXPECT_EQ(message_of(walk(items, preset(1, {1}), visits)), "Cyclische of te diepe presetkoppeling");

  store(items, preset(2, {1}));
  visits = 0;
  EXPECT_EQ(message_of(walk(items, preset(1, {2}), visits)), "Cyclische of te diepe presetkoppeling");

  visits = 0;
  EXPECT_EQ(message_of(walk(items, preset(1, {3, 3}), visits)), "Dezelfde preset is tweemaal gekoppeld");

  store(items, preset(4, {5, 5}));
  store(items, preset(5));
  visits = 0;
  EXPECT_EQ(message_of(walk(items, preset(1, {4}), visits)), "Dezelfde preset is tweemaal gekoppeld");
}

// A preset reached along two paths is no cycle; it is visited, and counted, twice.
TEST(CheckAttachedPresets, DiamondPassesWithFiveVisits) {
  FakeStore items;
  store(items, preset(2, {4}));
  store(items, preset(3, {4}));
  store(items, preset(4));
  std::size_t visits = 0;
  EXPECT_EQ(message_of(walk(items, preset(1, {2, 3}), visits)), "");
  EXPECT_EQ(visits, 5u);
}

// A chain of 256 presets passes; one more is too deep.
TEST(CheckAttachedPresets, VisitLimit) {
  FakeStore items;
  for (int n = 2; n <= 256; ++n) store(items, preset(n, {n + 1}));
  store(items, preset(257));
  std::size_t visits = 0;
  EXPECT_EQ(message_of(walk(items, preset(1, {2}), visits)), "Cyclische of te diepe presetkoppeling");

  store(items, preset(256));
  visits = 0;
  EXPECT_EQ(message_of(walk(items, preset(1, {2}), visits)), "");
  EXPECT_EQ(visits, 256u);
}

// Linked presets that are missing, in conflict, deleted or unreadable.
TEST(CheckAttachedPresets, StoredLinksMustBeSound) {
  FakeStore items;
  items.put("preset:" + id(3), {preset_to_value(preset(3)), preset_to_value(preset(3, {2}))});
  items.put("preset:" + id(4), {std::nullopt});
  items.put_value("preset:" + id(5), json::Value{{"id", id(5)}, {"name", "P5"}});
  const struct {
    int linked;
    const char* expected;
  } cases[] = {
      {2, "Gekoppelde preset ontbreekt of heeft een conflict"},
      {3, "Gekoppelde preset ontbreekt of heeft een conflict"},
      {4, "Gekoppelde preset is verwijderd"},
      {5, "Gekoppelde preset ongeldig"},
  };
  for (const auto& c : cases) {
    std::size_t visits = 0;
    EXPECT_EQ(message_of(walk(items, preset(1, {c.linked}), visits)), c.expected) << c.linked;
  }
}

// The off-preset must have one current version that is not a deletion.
TEST(CheckPairedPreset, OffPresetMustExist) {
  FakeStore items;
  store(items, preset(2));
  items.put("preset:" + id(3), {preset_to_value(preset(3)), preset_to_value(preset(3, {2}))});
  items.put("preset:" + id(4), {std::nullopt});
  const struct {
    std::string partner;
    const char* expected;
  } cases[] = {
      {id(2), ""},
      {id(3), "Gepaard preset ontbreekt of heeft een conflict"},
      {id(4), "Gepaard preset ontbreekt of heeft een conflict"},
      {id(9), "Gepaard preset ontbreekt of heeft een conflict"},
      {id(1), "Ongeldig gepaard preset"},
  };
  for (const auto& c : cases) {
    auto p = preset(1);
    p.source_fields["divadi.paired_preset"] = c.partner;
    EXPECT_EQ(message_of(check_paired_preset(items, p)), c.expected) << c.partner;
  }
}

// Links that are stored unchanged are not walked again; a new order, or a new preset, is walked.
TEST(CheckPairedPreset, WalksOnlyChangedLinks) {
  FakeStore items;
  store(items, preset(1, {2, 3}));
  items.put("preset:" + id(2), {std::nullopt});
  store(items, preset(3));

  auto renamed = preset(1, {2, 3});
  renamed.name = "Nieuw";
  EXPECT_EQ(message_of(check_paired_preset(items, renamed)), "");
  EXPECT_EQ(message_of(check_paired_preset(items, preset(1, {3, 2}))), "Gekoppelde preset is verwijderd");
  EXPECT_EQ(message_of(check_paired_preset(items, preset(7, {2, 3}))), "Gekoppelde preset is verwijderd");
}

// The save that closes a cycle between two presets is refused.
TEST(CheckPairedPreset, ClosingACycleIsRefused) {
  FakeStore items;
  store(items, preset(1));
  store(items, preset(2, {1}));
  EXPECT_EQ(message_of(check_paired_preset(items, preset(1, {2}))), "Cyclische of te diepe presetkoppeling");
}

}  // namespace
}  // namespace core::presets
