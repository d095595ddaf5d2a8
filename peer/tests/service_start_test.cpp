/*
 * Starts the peer service on a temporary folder prepared with particular stored files, then checks
 * the band state in memory and the files left on disk. A test builds a Start, writes its files,
 * calls run, and reads the shared record through the returned service. The order matters: files
 * and library binding have to be in place before run, since these tests judge what the start makes
 * of them. The last test calls start_service itself, to supply a thread body of its own.
 */
#include "peer/service.hpp"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "peer/config/settings_load.hpp"
#include "peer/base/messages.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

namespace fs = std::filesystem;

// A complete choice in stored form. The table of cases below keeps c_str() pointers into it, so it
// has to outlive them.
const std::string choice_text =
    R"({"version":1,"scope":"local:x","leader":{"version":1,"leader":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff",)"
    R"("milliseconds":9,"counter":0,"choice":"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff"},"revision":3,"route":"midi","name":"Toetsen"})";

struct Start {
  fs::path folder;
  std::shared_ptr<test::MemoryBinding> library = std::make_shared<test::MemoryBinding>();
  test::FixedInputs inputs;

  Start() {
    // The folder is named after the running test alone, so two Starts in one test share it and the
    // later one wipes what the earlier one had.
    folder = fs::path(::testing::TempDir()) /
             ("start-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void write(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the whole text is in the file
    // before a start reads it.
    std::ofstream(folder / name, std::ios::binary) << text;
  }
  [[nodiscard]] std::string read(const std::string& name) const {
    std::ifstream in(folder / name, std::ios::binary);
    // A file that cannot be opened reads as empty text, not as an error.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists and use fixed
    // indexes.
    std::sort(out.begin(), out.end());
    return out;
  }
  core::Result<std::unique_ptr<PeerService>> run() {
    return start_service(library, (folder / "peer.json").string(), default_listen_address, default_discovery, inputs,
                         wait_for_stop);
  }
};

// No stored files: switched off, no notice, no stamp, no legacy link.
TEST(PeerServiceStart, NoFiles) {
  Start s;
  auto service = s.run();
  ASSERT_TRUE(service) << service.error().message;
  // Declared after the service, the guard is released first, while the record it locks still
  // exists.
  auto band = (*service)->shared().band.lock();
  EXPECT_FALSE(band->settings.enabled);
  EXPECT_EQ(band->error, "");
  EXPECT_FALSE(band->settings_damaged);
  EXPECT_FALSE(band->settings.leadership);
  EXPECT_EQ(band->link_generation, 0u);
  EXPECT_FALSE(band->sample_source.choice);
  EXPECT_EQ(band->sample_source.path, (s.folder / "peer-sample-source.json").string());
  EXPECT_TRUE(band->profile_journal.entries.empty());
  EXPECT_FALSE((*service)->shared().legacy_link);
  EXPECT_TRUE(s.names().empty());
}

// A damaged journal and a damaged choice without a previous copy no longer
// stop the start: each is moved aside under a damaged name, the service
// starts without them and says so; the settings notice comes first.
TEST(PeerServiceStart, DamagedSharedStateIsSetAside) {
  Start s;
  s.write("peer.json", "{");
  // Well-formed JSON, refused for its version; the other two files fail as text.
  s.write("peer-member-profiles.json", R"({"version":2,"entries":[]})");
  s.write("peer-sample-source.json", "not json");
  auto service = s.run();
  ASSERT_TRUE(service) << service.error().message;
  auto band = (*service)->shared().band.lock();
  EXPECT_EQ(band->error, "Netwerkinstellingen beschadigd" + std::string(damaged_suffix) + " Samplekeuze niet leesbaar" +
                             std::string(messages::set_aside_suffix) + " Profieljournalprotocol onbekend" +
                             std::string(messages::set_aside_suffix));
  EXPECT_TRUE(band->profile_journal.entries.empty());
  EXPECT_FALSE(band->sample_source.choice);
  const auto names = s.names();
  ASSERT_EQ(names.size(), 3u);
  // The choice got the id ending in 01 and the journal the one ending in 02, the same order as in
  // the notice, although sorting puts the journal's name first.
  EXPECT_EQ(names[0], "peer-member-profiles.beschadigd-12345678-0102-4304-8506-0708090a0b02.json");
  EXPECT_EQ(names[1], "peer-sample-source.beschadigd-12345678-0102-4304-8506-0708090a0b01.json");
  EXPECT_EQ(names[2], "peer.json");  // kept until the next settings save
  EXPECT_EQ(s.read(names[0]), R"({"version":2,"entries":[]})");
  // The whole mode is compared, so any group or other right left on the moved file fails the test.
  EXPECT_EQ(fs::status(s.folder / names[0]).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// The stored choice comes from the file, else from its previous copy; the
// store always names the file itself.
TEST(PeerServiceStart, SampleChoiceAndItsPreviousCopy) {
  struct Case {
    const char* name;
    const char* file;      // nullptr: none
    const char* previous;  // nullptr: none
    bool loaded;
  };
  const Case cases[] = {
      {"only the previous copy", nullptr, choice_text.c_str(), true},
      {"damaged file, good previous copy", "{", choice_text.c_str(), true},
      {"good file", choice_text.c_str(), "{", true},
  };
  for (const auto& c : cases) {
    Start s;
    if (c.file) s.write("peer-sample-source.json", c.file);
    if (c.previous) s.write("peer-sample-source.previous", c.previous);
    // Taken before the start, to show that falling back on the previous copy neither renames the
    // damaged file nor adds one.
    const auto before = s.names();
    auto service = s.run();
    ASSERT_TRUE(service) << c.name << ": " << service.error().message;
    auto band = (*service)->shared().band.lock();
    EXPECT_EQ(band->sample_source.choice.has_value(), c.loaded) << c.name;
    EXPECT_EQ(band->sample_source.path, (s.folder / "peer-sample-source.json").string()) << c.name;
    EXPECT_EQ(band->error, "") << c.name;
    EXPECT_EQ(s.names(), before) << c.name;
  }
}

// A publishing device without a stamp gets one naming itself before the
// thread starts, saved in peer.json; a damaged peer.json is not rewritten.
TEST(PeerServiceStart, FirstLeadershipStamp) {
  const std::string publishing = R"({"name":"Bas","key":")" + test::key_text + R"(","enabled":true,"publish":true})";
  Start s;
  s.write("peer.json", publishing);
  auto service = s.run();
  ASSERT_TRUE(service) << service.error().message;
  {
    auto band = (*service)->shared().band.lock();
    ASSERT_TRUE(band->settings.leadership);
    EXPECT_EQ(*band->settings.leadership, (Leadership{1, test::device, 1, 0, test::device}));
    EXPECT_EQ(band->link_generation, 1u);
  }
  // Has to be read before the second Start below, which empties this same folder.
  EXPECT_NE(s.read("peer.json").find(R"("leadership":{"version":1)"), std::string::npos);

  Start damaged;
  // The trailing x makes the text damaged although its settings ask for publishing, so a stamp
  // would be due if they were accepted.
  damaged.write("peer.json", publishing + "x");
  auto second = damaged.run();
  ASSERT_TRUE(second);
  EXPECT_FALSE((*second)->shared().band.lock()->settings.leadership);
  EXPECT_EQ(damaged.read("peer.json"), publishing + "x");
}

// A band link from before the library kept the binding.
TEST(PeerServiceStart, LegacyLink) {
  struct Case {
    const char* name;
    // An owned string, because the texts are joined at run time and a pointer to the temporary
    // would dangle.
    std::string settings;
    bool binding;
    bool legacy;
  };
  const std::string key = R"("key":")" + test::key_text + R"(")";
  // The first case meets every condition for a legacy link; the others each change one: a protocol
  // of 1, a binding present, or the key missing.
  const Case cases[] = {
      {"key, protocol 0, no owner, no binding", "{" + key + "}", false, true},
      {"protocol 1", "{" + key + R"(,"cue_protocol":1})", false, false},
      {"a binding in the library", "{" + key + "}", true, false},
      {"no key", "{}", false, false},
  };
  for (const auto& c : cases) {
    Start s;
    s.write("peer.json", c.settings);
    if (c.binding)
      s.library->binding = core::records::CueBinding{std::string(32, 'a'), Ownership{test::device, {}, false}};
    auto service = s.run();
    ASSERT_TRUE(service) << c.name << ": " << service.error().message;
    EXPECT_EQ((*service)->shared().legacy_link, c.legacy) << c.name;
  }
}

// Releasing the handle stops the thread and waits for it; a thread that
// fails is dropped with it.
TEST(PeerServiceStart, ReleaseStopsAndJoinsTheThread) {
  Start s;
  // Written by the service thread and read by the test. It lives outside the inner block because
  // the thread body refers to it until the join.
  std::atomic<bool> ended{false};
  // A weak pointer does not keep the record alive, so it expires once the service and the thread
  // have both let go of theirs.
  std::weak_ptr<PeerShared> record;
  {
    auto service = start_service(s.library, (s.folder / "peer.json").string(), default_listen_address, std::nullopt,
                                 s.inputs, [&](std::shared_ptr<PeerShared> shared) {
                                   wait_for_stop(shared);
                                   ended = true;
                                   // An exception leaving a std::thread's function ends the
                                   // process, so reaching the checks below shows that the start
                                   // catches it.
                                   throw std::runtime_error("thread fails");
                                 });
    ASSERT_TRUE(service);
    record = (*service)->shared_ref();
  }
  // Set after the wait returns, so it could still be false here if the release did not join the
  // thread.
  EXPECT_TRUE(ended);
  EXPECT_TRUE(record.expired());
}

}  // namespace
}  // namespace peer
