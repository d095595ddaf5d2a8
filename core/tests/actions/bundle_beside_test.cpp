// The bundle check in the texts form with the presets checked on a runner
// beside it, and the commits with the last revisions made there: whichever
// way that runner comes round to its step, the checked bundle and the
// store, or the first refusal in the order of the items, are those of the
// check and the commits alone.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/actions/bundle_import.hpp"
#include "core/bandhelper/import_export.hpp"
#include "core/json/reader.hpp"
#include "core/library/document.hpp"
#include "core/sync/store.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/import_samples.hpp"
#include "core/tests/read_text.hpp"
#include "core/tests/library/step_runners.hpp"

namespace core::actions {
namespace {

using testing::message_of;

// The keys and texts in the order checked, and the references.
std::vector<std::string> checked_texts(const CheckedBundle& bundle) {
  std::vector<std::string> out;
  for (const auto& [key, item] : bundle.items) out.push_back(key + "=" + item.text);
  for (const CheckedItem* item : bundle.items_in_order) out.push_back(item->text);
  out.insert(out.end(), bundle.references.begin(), bundle.references.end());
  return out;
}

// The band-scale sample's bundle.
library::Bundle sample_bundle() {
  auto read = json::read_document(testing::bandhelper_sample_request(), testing::fixture_json_bytes);
  EXPECT_TRUE(read.ok());
  auto converted = bandhelper::import_request(std::move(read->value), &read->notes, 1'714'000'000);
  EXPECT_TRUE(converted.ok());
  return std::move(converted->bundle);
}

struct Runners {
  testing::AtOnce at_once;
  testing::HeldSteps held;
  testing::Unstarted unstarted;
  testing::OwnThread own_thread;
  library::SaveRunner* all[4] = {&at_once, &held, &unstarted, &own_thread};
};

TEST(CheckBundleBeside, AnswersAsTheCheckAlone) {
  const library::Bundle sample = sample_bundle();
  ASSERT_GT(sample.presets.size(), 3u);
  const auto with = [&](auto change) {
    library::Bundle bundle = sample;
    change(bundle);
    return bundle;
  };
  const std::string no_id = "geen-id";
  const std::vector<library::Bundle> bundles = {
      sample,
      with([&](library::Bundle& b) { b.presets[2].id = no_id; }),
      with([&](library::Bundle& b) {
        b.presets[2].id = no_id;
        b.songs[1].id = no_id;
      }),
      with([&](library::Bundle& b) {
        b.presets[2].id = no_id;
        b.sets[0].id = b.sets[1].id;
      }),
      with([&](library::Bundle& b) {
        b.presets[1].id = b.presets[0].id;
        b.presets[2].id = no_id;
      }),
      with([&](library::Bundle& b) {
        b.presets[1].id = no_id;
        b.presets[2].id = b.presets[0].id;
      }),
      with([&](library::Bundle& b) { b.presets.back().id = no_id; }),
  };
  Runners runners;
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    const auto alone = check_bundle(bundles[i], ItemForm::texts);
    messages.push_back(message_of(alone));
    for (library::SaveRunner* runner : runners.all) {
      const auto beside = check_bundle(bundles[i], ItemForm::texts, runner);
      ASSERT_EQ(message_of(beside), message_of(alone)) << "case " << i;
      if (alone.ok()) {
        EXPECT_EQ(checked_texts(*beside), checked_texts(*alone)) << "case " << i;
      }
      EXPECT_FALSE(runners.held.holding());
    }
  }
  // The cases reach the refusals they stand for: a preset's own, a song's
  // and a set list's before it, the first of two presets' faults.
  EXPECT_EQ(messages[0], "");
  EXPECT_NE(messages[1], "");
  EXPECT_NE(messages[2], messages[1]);
  EXPECT_NE(messages[3], messages[1]);
  EXPECT_NE(messages[4], messages[1]);
  EXPECT_EQ(messages[5], messages[1]);
  EXPECT_EQ(messages[6], messages[1]);
}

// The commits of the sample into a first start, and the same refused by a
// stale head named for an item among the first two fifths or among the
// rest: the same store, revision ids and message with a runner as alone.
TEST(CommitBundleBeside, CommitsAsAlone) {
  const library::Bundle sample = sample_bundle();
  const std::uint64_t now = 1'714'000'000'000;
  const auto checked = [&](std::size_t stale_at) {
    auto bundle = check_bundle(sample, ItemForm::texts);
    EXPECT_TRUE(bundle.ok());
    if (stale_at < bundle->items.size())
      bundle->heads[std::next(bundle->items.begin(), static_cast<std::ptrdiff_t>(stale_at))->first] = {
          std::string(64, '0')};
    return std::move(*bundle);
  };
  const auto ids = [](const CheckedBundle& bundle) {
    std::vector<std::string> out;
    for (const auto& [key, item] : bundle.items) out.push_back(item.revision_id);
    return out;
  };
  Runners runners;
  const std::size_t count = checked(0).items.size();
  ASSERT_GT(count, 1000u);
  for (const std::size_t stale_at : {count, std::size_t{10}, count - 10}) {
    library::Data alone = library::first_start_document("pc-1");
    CheckedBundle alone_bundle = checked(stale_at);
    const auto committed = commit_bundle(alone, alone_bundle, now);
    EXPECT_EQ(committed.ok(), stale_at == count);
    for (library::SaveRunner* runner : runners.all) {
      library::Data with = library::first_start_document("pc-1");
      CheckedBundle bundle = checked(stale_at);
      const auto beside = commit_bundle(with, bundle, now, runner);
      ASSERT_EQ(message_of(beside), message_of(committed)) << stale_at;
      EXPECT_FALSE(runners.held.holding());
      if (!committed.ok()) continue;
      EXPECT_EQ(sync::store_to_text(with.store), sync::store_to_text(alone.store));
      EXPECT_EQ(ids(bundle), ids(alone_bundle));
    }
  }
}

}  // namespace
}  // namespace core::actions
