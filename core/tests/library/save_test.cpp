#include "core/library/save.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <span>
#include <string>
#include <string_view>

#include "core/library/document_updates.hpp"
#include "core/library/pending_update.hpp"
#include "core/tests/agenda/sample_event.hpp"
#include "core/tests/failing_file_steps.hpp"
#include "core/tests/library/library_fixture.hpp"
#include "core/tests/library/step_runners.hpp"
#include "core/tests/scopes/scope_fixtures.hpp"

namespace core {
namespace {

namespace fs = std::filesystem;
using testing::AtOnce;
using testing::HeldSteps;

const std::string actor = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Result<void> choose_new(library::Data& d) {
  d.current = "new";
  return ok();
}

class LibrarySave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("divadi-save-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    state_.document = library::first_start_document(actor);
    state_.path = (dir_ / "data" / "library.json").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A document whose text is exactly `bytes` long.
  library::Data sized(std::size_t bytes) {
    library::Data d = library::first_start_document(actor);
    d.profile_provenance = "";
    const auto base = library::library_document_to_text(d).size();
    d.profile_provenance = std::string(bytes - base, 'x');
    EXPECT_EQ(library::library_document_to_text(d).size(), bytes);
    return d;
  }

  // An update whose write fails (with the folder in library.tmp's place)
  // when finished by `finish`: the work saw the change live, and the update
  // answers the system's text with the document put back.
  using Finish = Result<void> (library::PendingUpdate::*)(const std::function<Result<void>()>&);
  void expect_failed_write_undone(Finish finish) {
    auto pending = library::begin_update(state_, choose_new);
    ASSERT_TRUE(pending.ok());
    std::optional<std::string> seen_current;
    const auto finished = ((*pending).*finish)([&]() -> Result<void> {
      seen_current = state_.document.current;
      return ok();
    });
    ASSERT_FALSE(finished.ok());
    EXPECT_NE(finished.error().message.find("os error"), std::string::npos) << finished.error().message;
    EXPECT_EQ(seen_current, std::optional<std::string>("new"));
    EXPECT_FALSE(state_.document.current);
  }

  fs::path dir_;
  library::LibraryState state_;
};

// The saved file is the writer's text; missing folders are made.
TEST_F(LibrarySave, WritesTheDocumentText) {
  ASSERT_TRUE(library::save_library(state_).ok());
  EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document));
  EXPECT_FALSE(fs::exists(dir_ / "data" / "library.tmp"));
}

// 8,388,608 bytes are saved; one more is refused and changes nothing, in both modes.
TEST_F(LibrarySave, SizeLimit) {
  ASSERT_TRUE(library::save_library(state_).ok());
  const auto before = slurp(state_.path);
  EXPECT_TRUE(library::save_document(state_, sized(library::max_library_bytes)).ok());
  ASSERT_TRUE(library::save_library(state_).ok());
  const auto refused = library::save_document(state_, sized(library::max_library_bytes + 1));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Bibliotheek is te groot");
  EXPECT_EQ(slurp(state_.path), before);

  library::LibraryState browser{library::first_start_document(actor), "", true};
  EXPECT_TRUE(library::save_document(browser, sized(library::max_library_bytes)).ok());
  EXPECT_EQ(library::save_document(browser, sized(library::max_library_bytes + 1)).error().message,
            "Bibliotheek is te groot");
}

// The size a save checks before it writes is counted without writing the
// stores, and is that of the text it writes: a first start, items in both
// stores (titles that need escaping among them), and after one is deleted.
TEST_F(LibrarySave, CountedSizeIsTheWrittenSize) {
  testing::LibraryFixture songs;
  songs.document = scopes::fixtures::scoped_document();
  songs.put(testing::song(1, "Alpha \"\u00c9\u00e9n\"\\ \t"));
  songs.put(testing::song(2, "Bravo"));
  const library::Data both = songs.document;
  songs.put(records::song_item_key(testing::song(2, "Bravo")), std::nullopt);
  const std::pair<const char*, library::Data> documents[] = {
      {"first start", library::first_start_document(actor)},
      {"both stores", both},
      {"a deletion", songs.document},
  };
  for (const auto& [name, document] : documents)
    EXPECT_EQ(library::library_document_size(document), library::library_document_to_text(document).size()) << name;
}

// A path without a folder has nowhere to save.
TEST_F(LibrarySave, PathWithoutFolder) {
  state_.path = "library.json";
  EXPECT_EQ(library::save_library(state_).error().message, "Opslagmap ontbreekt");
}

// A failed save (a folder in library.tmp's place) leaves both the file and
// the live document as they were, and answers the system's text; the next
// save after the obstacle is gone succeeds.
TEST_F(LibrarySave, FailedSaveChangesNothing) {
  ASSERT_TRUE(library::save_library(state_).ok());
  const auto before = slurp(state_.path);
  fs::create_directory(dir_ / "data" / "library.tmp");
  const auto changed = library::update_library(state_, [](library::Data& d) -> Result<void> {
    d.current = "new";
    return ok();
  });
  ASSERT_FALSE(changed.ok());
  EXPECT_NE(changed.error().message.find("os error"), std::string::npos) << changed.error().message;
  EXPECT_FALSE(state_.document.current);
  EXPECT_EQ(slurp(state_.path), before);

  fs::remove(dir_ / "data" / "library.tmp");
  ASSERT_TRUE(library::update_library(state_, [](library::Data& d) -> Result<void> {
                d.current = "new";
                return ok();
              }).ok());
  EXPECT_EQ(state_.document.current, std::optional<std::string>("new"));
  EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document));
}

// A save that fails at any step answers the system's text and leaves a file
// that reads: the old text up to the rename, the new one after it. The next
// save reuses library.tmp.
TEST_F(LibrarySave, EachFailedStepIsReported) {
  ASSERT_TRUE(save_library(state_).ok());
  const auto old_text = slurp(state_.path);
  library::Data changed = library::clone_library_document(state_.document);
  changed.current = "new";
  for (const auto step : testing::every_file_step) {
    const auto name = testing::file_step_name(step);
    const auto saved = library::save_document(state_, changed, testing::FailingFileSteps(step, ENOSPC));
    ASSERT_FALSE(saved.ok()) << name;
    EXPECT_EQ(saved.error().message, files::os_error_text(ENOSPC)) << name;
    const bool renamed = step == testing::FileStep::open_folder || step == testing::FileStep::flush_folder;
    EXPECT_EQ(slurp(state_.path), renamed ? library::library_document_to_text(changed) : old_text) << name;
    EXPECT_TRUE(library::read_library_document(slurp(state_.path)).ok()) << name;
    ASSERT_TRUE(save_library(state_).ok()) << name;
  }
}

// A store left as it was is written again from the text kept at the last
// save; every save still writes the document's own text, through a choice
// that leaves both stores, a change of either store, a failed save of a
// changed store and the save of the live document after it.
TEST_F(LibrarySave, KeptStoreTextsFollowEveryStore) {
  testing::LibraryFixture songs;
  songs.document = scopes::fixtures::scoped_document();
  songs.put(testing::song(1, "Alpha"));
  state_.document = songs.document;
  const auto saved_as_written = [&](const char* step) {
    EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document)) << step;
  };
  ASSERT_TRUE(library::save_library(state_).ok());
  saved_as_written("first");
  const auto choose = [](library::Data& d) -> Result<void> {
    d.current = testing::song_id(1);
    return ok();
  };
  ASSERT_TRUE(library::update_library(state_, choose).ok());
  saved_as_written("choice");
  ASSERT_TRUE(library::update_library(state_, [](library::Data& d) -> Result<void> {
                sync::fixtures::put(d.store, records::song_item_key(testing::song(2, "Bravo")),
                                    records::song_to_value(testing::song(2, "Bravo")));
                return ok();
              }).ok());
  saved_as_written("library store");
  ASSERT_TRUE(library::update_library(state_, [](library::Data& d) -> Result<void> {
                d.scopes.store = scopes::default_scopes().store;
                return ok();
              }).ok());
  saved_as_written("scope store");

  fs::create_directory(dir_ / "data" / "library.tmp");
  ASSERT_FALSE(library::update_library(state_, [](library::Data& d) -> Result<void> {
                 sync::fixtures::put(d.store, records::song_item_key(testing::song(3, "Charlie")),
                                     records::song_to_value(testing::song(3, "Charlie")));
                 return ok();
               }).ok());
  fs::remove(dir_ / "data" / "library.tmp");
  ASSERT_TRUE(library::save_library(state_).ok());
  saved_as_written("after a failed save");
  EXPECT_EQ(slurp(state_.path).find(testing::song_id(3)), std::string::npos);
}

// A save of a library of megabytes that fails part-way through its write,
// after some of its steps reached the file, changes neither the file nor the
// live document; the saves after it, of edits of the first and the last
// song, write the live document's text whole.
TEST_F(LibrarySave, SaveFailingPartWayLeavesTheNextOneWhole) {
  class FailingSecondWrite final : public files::FileSteps {
   public:
    long write(int fd, std::span<const std::string_view> pieces) const override {
      if (++writes_ == 2) {
        errno = ENOSPC;
        return -1;
      }
      return FileSteps::write(fd, pieces);
    }

   private:
    mutable int writes_ = 0;
  };
  testing::LibraryFixture songs;
  for (int i = 1; i <= 2000; ++i) songs.put(testing::song(i, "Lied " + std::to_string(i) + std::string(400, 'x')));
  state_.document = songs.document;
  ASSERT_TRUE(library::save_library(state_).ok());
  const auto before = slurp(state_.path);
  ASSERT_GT(before.size(), 2U * 512 * 1024);

  const auto edited = [&](int i, const std::string& title) {
    library::Data d = library::clone_library_document(state_.document);
    const records::Song s = testing::song(i, title);
    sync::fixtures::put(d.store, records::song_item_key(s), records::song_to_value(s), "pc:w9-0");
    return d;
  };
  const auto failed = library::save_document(state_, edited(1, "Eerste"), FailingSecondWrite());
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, files::os_error_text(ENOSPC));
  EXPECT_EQ(slurp(state_.path), before);
  EXPECT_EQ(library::library_document_to_text(state_.document), before);

  for (const int i : {2000, 1}) {
    state_.document = edited(i, "Nieuw " + std::to_string(i));
    ASSERT_TRUE(library::save_library(state_).ok()) << i;
    EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document)) << i;
  }
}

// The texts kept while a library opens are the ones its first save writes:
// none is gathered again from the revisions.
TEST_F(LibrarySave, TextsKeptWhenOpeningServeTheFirstSave) {
  testing::LibraryFixture songs;
  songs.document = scopes::fixtures::scoped_document();
  for (int i = 1; i <= 300; ++i) songs.put(testing::song(i, "Lied " + std::to_string(i)));
  state_.document = *library::read_library_document(library::library_document_to_text(songs.document));
  library::keep_save_texts(state_);
  ASSERT_GT(state_.saved.store.size(), 1U);
  ASSERT_FALSE(state_.saved.scopes.empty());
  const auto kept = state_.saved;

  ASSERT_TRUE(library::save_library(state_).ok());
  EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document));
  const auto same_texts = [](const std::vector<sync::ChunkText>& a, const std::vector<sync::ChunkText>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return x.text == y.text; });
  };
  EXPECT_TRUE(same_texts(kept.store, state_.saved.store));
  EXPECT_TRUE(same_texts(kept.scopes, state_.saved.scopes));
}

// With a runner the change is live, and its reply made beside, while the
// file still holds the library before it; the file holds the change once
// the update is finished, and the update answers what the work beside did.
TEST_F(LibrarySave, PendingUpdateIsLiveWhileItsFileIsWritten) {
  AtOnce steps;
  state_.runner = &steps;
  for (const bool beside_fails : {false, true}) {
    state_.document.current.reset();
    ASSERT_TRUE(library::save_library(state_).ok());
    const auto before = slurp(state_.path);
    auto pending = library::begin_update(state_, choose_new);
    ASSERT_TRUE(pending.ok());
    EXPECT_EQ(slurp(state_.path), before);
    std::optional<std::string> seen_current;
    std::string seen_file;
    const auto finished = pending->finish([&]() -> Result<void> {
      seen_current = state_.document.current;
      seen_file = slurp(state_.path);
      if (beside_fails) return fail("Nee");
      return ok();
    });
    EXPECT_EQ(finished.ok(), !beside_fails);
    EXPECT_EQ(seen_current, std::optional<std::string>("new"));
    EXPECT_EQ(seen_file, before);
    EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document));
    EXPECT_EQ(state_.document.current, std::optional<std::string>("new"));
  }
}

// Without a runner the change is saved first and the work runs after it.
TEST_F(LibrarySave, PendingUpdateWithoutRunnerSavesFirst) {
  auto pending = library::begin_update(state_, choose_new);
  ASSERT_TRUE(pending.ok());
  EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document));
  bool ran = false;
  EXPECT_TRUE(pending
                  ->finish([&]() -> Result<void> {
                    ran = true;
                    return ok();
                  })
                  .ok());
  EXPECT_TRUE(ran);
}

// A save that fails while the change is live puts the document back, whether
// the update is finished or only dropped, and only once the work beside is
// over, which reads the live document; a text refused before the write never
// becomes live and starts nothing.
TEST_F(LibrarySave, FailedPendingUpdateIsUndone) {
  HeldSteps steps;
  state_.runner = &steps;
  ASSERT_TRUE(library::save_library(state_).ok());
  const auto before = slurp(state_.path);
  fs::create_directory(dir_ / "data" / "library.tmp");
  expect_failed_write_undone(&library::PendingUpdate::finish);
  { auto dropped = library::begin_update(state_, choose_new); }
  EXPECT_FALSE(state_.document.current);
  EXPECT_EQ(slurp(state_.path), before);
  fs::remove(dir_ / "data" / "library.tmp");

  const auto too_large = library::begin_update(state_, [&](library::Data& d) -> Result<void> {
    d = sized(library::max_library_bytes + 1);
    return ok();
  });
  ASSERT_FALSE(too_large.ok());
  EXPECT_EQ(too_large.error().message, "Bibliotheek is te groot");
  EXPECT_FALSE(steps.holding());
  EXPECT_EQ(state_.document.profile_provenance, library::first_start_document(actor).profile_provenance);
  EXPECT_EQ(slurp(state_.path), before);
}

// With the sides swapped, the work runs here while the runner has the write
// (held until it is waited for): the work sees the change live and the file
// as it was; the file then holds the change. A write that fails puts the
// document back after the work, and so it does when the work throws: the
// update, once dropped, waits for the write it left.
TEST_F(LibrarySave, PendingUpdateWritingBesideTheWork) {
  HeldSteps steps;
  state_.runner = &steps;
  ASSERT_TRUE(library::save_library(state_).ok());
  const auto before = slurp(state_.path);
  {
    auto pending = library::begin_update(state_, choose_new);
    ASSERT_TRUE(pending.ok());
    std::optional<std::string> seen_current;
    std::string seen_file;
    const auto finished = pending->finish_writing_beside([&]() -> Result<void> {
      seen_current = state_.document.current;
      seen_file = slurp(state_.path);
      return ok();
    });
    EXPECT_TRUE(finished.ok());
    EXPECT_EQ(seen_current, std::optional<std::string>("new"));
    EXPECT_EQ(seen_file, before);
    EXPECT_FALSE(steps.holding());
    EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document));
  }

  state_.document.current.reset();
  ASSERT_TRUE(library::save_library(state_).ok());
  fs::create_directory(dir_ / "data" / "library.tmp");
  expect_failed_write_undone(&library::PendingUpdate::finish_writing_beside);
  {
    auto pending = library::begin_update(state_, choose_new);
    ASSERT_TRUE(pending.ok());
    EXPECT_THROW((void)pending->finish_writing_beside([]() -> Result<void> { throw std::runtime_error("weg"); }),
                 std::runtime_error);
    // The update, dropped, waits for the write it left.
    EXPECT_TRUE(steps.holding());
  }
  EXPECT_FALSE(steps.holding());
  EXPECT_FALSE(state_.document.current);
  fs::remove(dir_ / "data" / "library.tmp");
  EXPECT_EQ(slurp(state_.path), library::library_document_to_text(state_.document));
}

// A refused change is not saved and not applied.
TEST_F(LibrarySave, RefusedChangeIsNotApplied) {
  const auto refused = library::update_library(state_, [](library::Data& d) -> Result<void> {
    d.current = "new";
    return fail("Nee");
  });
  EXPECT_EQ(refused.error().message, "Nee");
  EXPECT_FALSE(state_.document.current);
  EXPECT_FALSE(fs::exists(state_.path));
}

// Setting the binding the document holds, or clearing an absent one, writes nothing.
TEST_F(LibrarySave, CueBindingSavesOnlyChanges) {
  ASSERT_TRUE(library::set_cue_binding(state_, std::nullopt).ok());
  EXPECT_FALSE(fs::exists(state_.path));
  const records::CueBinding binding{std::string(32, 'a'), {actor, {}}};
  ASSERT_TRUE(library::set_cue_binding(state_, binding).ok());
  ASSERT_TRUE(fs::exists(state_.path));
  fs::remove(state_.path);
  ASSERT_TRUE(library::set_cue_binding(state_, binding).ok());
  EXPECT_FALSE(fs::exists(state_.path));
  EXPECT_EQ(library::set_cue_binding(state_, records::CueBinding{"short", {actor, {}}}).error().message,
            "MIDI-bandbinding ongeldig");
  EXPECT_EQ(state_.document.cue_binding, std::optional<records::CueBinding>(binding));
}

// 2024-05-03T10:00:00Z, this device's clock in the online agenda tests.
constexpr std::uint64_t now = 1'714'730'400;

// Storing fetched agendas: older fetches are ignored, the same cache twice
// writes once, vanished appointments stay with source_present false.
TEST_F(LibrarySave, OnlineAgenda) {
  using agenda::testing::sample_event;
  const auto gig = sample_event("gig");
  const auto rehearsal = sample_event("rehearsal");
  const agenda::Cache first{{gig, rehearsal}, "2024-05-01T10:00:00Z"};
  EXPECT_EQ(library::store_online_agenda(state_, first, now).value(), true);
  fs::remove(state_.path);
  EXPECT_EQ(library::store_online_agenda(state_, first, now).value(), false);
  EXPECT_FALSE(fs::exists(state_.path));
  EXPECT_EQ(library::store_online_agenda(state_, agenda::Cache{{}, "2024-04-01T10:00:00Z"}, now).value(), false);
  EXPECT_FALSE(fs::exists(state_.path));

  EXPECT_EQ(library::store_online_agenda(state_, agenda::Cache{{gig}, "2024-05-02T10:00:00Z"}, now).value(), true);
  const auto& stored = state_.document.online_agenda->events;
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].id, gig.id);
  EXPECT_EQ(stored[1].id, rehearsal.id);
  EXPECT_FALSE(stored[1].source_present);

  EXPECT_EQ(library::store_online_agenda(state_, agenda::Cache{{}, "not a time"}, now).error().message,
            "Agendaversie ongeldig");
}

// Kept appointments that would take the cache past 1,000 make room, those
// that ended longest ago first; the fetched ones always stay.
TEST_F(LibrarySave, OnlineAgendaDropsOldestKept) {
  const auto ending = [](std::string uid, int day) {
    auto e = agenda::testing::sample_event(std::move(uid));
    e.start = "2024-01-01T20:00:00Z";
    e.end = "2024-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "T23:00:00Z";
    return e;
  };
  agenda::Cache full{{}, "2024-05-01T10:00:00Z"};
  for (int i = 0; i < 999; ++i) full.events.push_back(ending("old-" + std::to_string(i), 20));
  full.events.push_back(ending("oldest", 2));
  ASSERT_TRUE(library::store_online_agenda(state_, full, now).ok());

  agenda::Cache next{{ending("new-1", 1), ending("new-2", 1)}, "2024-05-02T10:00:00Z"};
  ASSERT_EQ(library::store_online_agenda(state_, next, now).value(), true);
  const auto& events = state_.document.online_agenda->events;
  ASSERT_EQ(events.size(), 1'000u);
  EXPECT_EQ(events[0].uid, "new-1");
  EXPECT_EQ(events[1].uid, "new-2");
  EXPECT_EQ(events[2].uid, "old-0");
  EXPECT_EQ(events.back().uid, "old-997");  // "oldest" and then the last of the equal ones went
  EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const auto& e) { return e.uid == "oldest"; }));
}

// A fetch time more than a day past this device's clock is refused; one
// exactly a day ahead passes.
TEST_F(LibrarySave, OnlineAgendaFromTheFuture) {
  const auto gig = agenda::testing::sample_event("gig");
  EXPECT_EQ(library::store_online_agenda(state_, agenda::Cache{{gig}, "2024-05-04T10:00:01Z"}, now).error().message,
            "Agendaversie ongeldig");
  EXPECT_EQ(library::store_online_agenda(state_, agenda::Cache{{gig}, "2024-05-04T10:00:00.5Z"}, now).error().message,
            "Agendaversie ongeldig");
  EXPECT_FALSE(state_.document.online_agenda);
  EXPECT_FALSE(fs::exists(state_.path));
  EXPECT_TRUE(library::store_online_agenda(state_, agenda::Cache{{gig}, "2024-05-04T12:00:00+02:00"}, now).ok());
}

}  // namespace
}  // namespace core
