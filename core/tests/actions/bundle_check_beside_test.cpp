// The bundle check in the texts form with the presets checked on a runner
// beside it: whichever way that runner comes round to them, the checked
// bundle, or the first refusal in the order of the items, is the one the
// check gives alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/actions/bundle_import.hpp"
#include "core/bandhelper/import_export.hpp"
#include "core/json/reader.hpp"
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

TEST(CheckBundleBeside, AnswersAsTheCheckAlone) {
  auto read = json::read_document(testing::bandhelper_sample_request(), testing::fixture_json_bytes);
  ASSERT_TRUE(read.ok());
  auto converted = bandhelper::import_request(std::move(read->value), &read->notes, 1'714'000'000);
  ASSERT_TRUE(converted.ok());
  const library::Bundle& sample = converted->bundle;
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
  testing::AtOnce at_once;
  testing::HeldSteps held;
  testing::Unstarted unstarted;
  testing::OwnThread own_thread;
  library::SaveRunner* const runners[] = {&at_once, &held, &unstarted, &own_thread};
  std::vector<std::string> messages;
  for (std::size_t i = 0; i < bundles.size(); ++i) {
    const auto alone = check_bundle(bundles[i], ItemForm::texts);
    messages.push_back(message_of(alone));
    for (library::SaveRunner* runner : runners) {
      const auto beside = check_bundle(bundles[i], ItemForm::texts, runner);
      ASSERT_EQ(message_of(beside), message_of(alone)) << "case " << i;
      if (alone.ok()) {
        EXPECT_EQ(checked_texts(*beside), checked_texts(*alone)) << "case " << i;
      }
      EXPECT_FALSE(held.holding());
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

}  // namespace
}  // namespace core::actions
