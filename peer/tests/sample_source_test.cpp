#include "peer/live/sample_source.hpp"

#include <future>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "peer/config/discovery.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer::sample_source {
namespace {

TEST(SampleSourceChoice, Name) {
  struct Case {
    const char* identity;
    const char* settings;
    std::string name;
  };
  const std::string fifty = std::string(10, ' ') + std::string(40, 'n');
  const Case cases[] = {
      {"Toetsen", "Bas", "Toetsen"},
      {"", "Bas", "Bas"},
      {"   ", "Bas", "Dit toestel"},
      {"\xC2\xA0\t", "", "Dit toestel"},
      {"", "", "Dit toestel"},
      {fifty.c_str(), "", std::string(10, ' ') + std::string(30, 'n')},
      {"\xC3\xA9\xC3\xA9", "", "\xC3\xA9\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(choice_name(c.identity, c.settings), c.name) << c.identity;
  EXPECT_EQ(choice_name(std::string(41, 'x') + "\xC3\xA9", ""), std::string(40, 'x'));
}

struct Alone : test::PeerFixture {
  Alone() { shared->band.lock()->sample_source.path = (folder / "data" / "peer-sample-source.json").string(); }
  core::Result<std::optional<Choice>> apply() {
    auto band = shared->band.lock();
    return apply_choice(*shared, *band);
  }
};

// A device alone makes its own choice once, keeps its revision while nothing
// changes, and moves the revision on past the stored one after a rename.
TEST(SampleSourceChoice, DeviceAlone) {
  Alone f;
  const auto first = f.apply();
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(*first);
  EXPECT_EQ((*first)->scope, "local:" + test::device);
  EXPECT_EQ((*first)->leader, (Leadership{1, test::device, 1, 0, test::device}));
  EXPECT_EQ((*first)->revision, 1'700'000'000'000u);
  EXPECT_EQ((*first)->route, "usb");
  EXPECT_EQ((*first)->name, "Dit toestel");
  EXPECT_EQ(f.apply().value(), *first);

  f.shared->band.lock()->sample_source.choice->revision = 1'800'000'000'000;
  f.library->facts.name = "Toetsen";
  const auto renamed = f.apply();
  ASSERT_TRUE(renamed && *renamed);
  EXPECT_EQ((*renamed)->revision, 1'800'000'000'001u);
  EXPECT_EQ(f.shared->band.lock()->sample_source.choice, *renamed);
}

// A device of a band that does not lead offers the stored choice only under
// the stamp it holds.
TEST(SampleSourceChoice, FollowerPassesOnTheStoredChoice) {
  Alone f;
  const Leadership held{1, test::other_device, 5, 0, test::other_device};
  {
    auto band = f.shared->band.lock();
    band->settings.key = test::key_text;
  }
  EXPECT_EQ(f.apply().value(), std::nullopt) << "no stamp yet";
  Choice stored;
  stored.scope = *config::discovery_id(f.shared->band.lock()->settings);
  stored.leader = held;
  stored.revision = 3;
  stored.route = "device";
  stored.name = "Leider";
  {
    auto band = f.shared->band.lock();
    band->settings.leadership = held;
    band->sample_source.choice = stored;
  }
  EXPECT_EQ(f.apply().value(), stored);
  f.shared->band.lock()->settings.leadership->counter = 1;
  EXPECT_EQ(f.apply().value(), std::nullopt) << "an older stamp's choice";
  // Leading with publish off counts as following.
  f.shared->band.lock()->settings.leadership = Leadership{1, test::device, 5, 0, test::device};
  EXPECT_EQ(f.apply().value(), std::nullopt);
}

// A library whose lock is a real lock, taken for each call as the app's
// library takes it.
class LockedLibrary final : public test::MemoryBinding {
 public:
  core::Result<core::json::Value> with_lock(const Work& work) override {
    const std::lock_guard held(lock_);
    return MemoryBinding::with_lock(work);
  }
  // Whether another thread can take the library lock at this moment.
  bool free_for_another_thread() {
    return std::async(std::launch::async,
                      [this] {
                        if (!lock_.try_lock()) return false;
                        lock_.unlock();
                        return true;
                      })
        .get();
  }

 private:
  std::mutex lock_;
};

// Notes, while the new choice's file is flushed, whether the library is
// free for another thread.
class WatchingSteps final : public core::files::FileSteps {
 public:
  explicit WatchingSteps(LockedLibrary& library) : library_(library) {}
  int flush(int fd) const override {
    library_free.push_back(library_.free_for_another_thread());
    return FileSteps::flush(fd);
  }
  mutable std::vector<bool> library_free;

 private:
  LockedLibrary& library_;
};

// The file of a new own choice is written while other threads can use the
// library (the band-state lock alone is held), and the choice is stored.
TEST(SampleSourceChoice, LibraryStaysUsableWhileTheChoiceIsSaved) {
  const test::PeerFixture f;
  auto library = std::make_shared<LockedLibrary>();
  test::FixedInputs inputs;
  PeerShared shared(f.path(), library, inputs, BandState{});
  shared.band.lock()->sample_source.path = (f.folder / "data" / "peer-sample-source.json").string();
  const WatchingSteps steps(*library);
  auto band = shared.band.lock();
  const auto made = apply_choice(shared, *band, steps);
  ASSERT_TRUE(made) << made.error().message;
  ASSERT_TRUE(*made);
  EXPECT_EQ(band->sample_source.choice, *made);
  EXPECT_EQ(steps.library_free, std::vector<bool>{true});
}

}  // namespace
}  // namespace peer::sample_source
