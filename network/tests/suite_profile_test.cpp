/*
 * Checks how a device's fixed band identity is validated, written as text, stored, renamed and
 * matched against what comes in from outside. The validation, text and access tests work on values
 * in memory, built around one constant profile; the folder tests run the store against real files.
 * There a profile has to be saved before it can be renamed, because a rename names the stored
 * profile it starts from. Refusals are mostly compared by their full Dutch text, so rewording such
 * a message means changing it here too.
 */
#include "network/suite/store.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "network/suite/access_checks.hpp"
#include "network/tests/companion/environment.hpp"

namespace network {
namespace {

using test::file_text;
using core::json::Value;

// The two ids differ only in their endings, aaaa for the installation and bbbb for the device, so
// swapping them shows up in the expected texts.
const Profile anna{
    1, 0, "divadi", "Anna", "6f9619ff-8b86-4011-b42d-00000000aaaa", "6f9619ff-8b86-4011-b42d-00000000bbbb"};

// Builds a lawful successor: ids and namespace stay, and the revision rises by exactly one.
// Chained calls therefore count on, from 0 for Anna to 1 for Bram and 2 for Femke.
Profile renamed(const Profile& from, const char* member) {
  Profile next = from;
  next.member = member;
  next.revision = from.revision + 1;
  return next;
}

// Validation: every rule on its own, at its edges.
TEST(SuiteProfile, Validation) {
  struct Case {
    Profile profile;
    bool valid;
  };
  // Each case starts from a fresh copy of the valid profile, so a refusal can be blamed on the one
  // changed member.
  auto with = [](auto change) {
    Profile p = anna;
    change(p);
    return p;
  };
  // The highest revision accepted is 2^53 - 1 = 9007199254740991, the last whole number that a
  // JSON reader using doubles can tell from its successor. Ids pass in upper case with braces or
  // without hyphens, but not when one digit short.
  const Case cases[] = {
      {anna, true},
      {with([](Profile& p) { p.revision = (std::uint64_t{1} << 53) - 1; }), true},
      {with([](Profile& p) { p.revision = std::uint64_t{1} << 53; }), false},
      {with([](Profile& p) { p.version = 2; }), false},
      {with([](Profile& p) { p.namespace_name = "Divadi"; }), false},
      {with([](Profile& p) { p.member = "anna"; }), false},
      {with([](Profile& p) { p.installation_id = "{6F9619FF-8B86-4011-B42D-00000000AAAA}"; }), true},
      {with([](Profile& p) { p.device_id = "6f9619ff8b864011b42d00000000bbbb"; }), true},
      {with([](Profile& p) { p.device_id = "6f9619ff-8b86-4011-b42d-00000000bbb"; }), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto checked = validate_suite_profile(cases[i].profile);
    EXPECT_EQ(checked.ok(), cases[i].valid) << "case " << i;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().message, "De bandtoegang hoort niet bij een geldige vaste gebruiker");
    }
  }
}

// The file form: compact, declared order, revision only when not 0; the
// reader refuses any member besides the six, twice, or missing.
TEST(SuiteProfile, FileForm) {
  EXPECT_EQ(
      profile_text(anna),
      R"({"version":1,"namespace":"divadi","member":"Anna","installation_id":"6f9619ff-8b86-4011-b42d-00000000aaaa","device_id":"6f9619ff-8b86-4011-b42d-00000000bbbb"})");
  const auto two = renamed(anna, "Bram");
  EXPECT_TRUE(profile_text(two).starts_with(R"({"version":1,"revision":1,"namespace":)"));
  EXPECT_TRUE(suite_identity_eq(parse_profile(profile_text(two)).value(), two));
  // In order: an unknown member, a repeated one, a missing one, a negative revision, and an array
  // where an object belongs.
  for (const char* text : {
           R"({"version":1,"namespace":"divadi","member":"Anna","installation_id":"a","device_id":"b","x":1})",
           R"({"version":1,"version":1,"namespace":"divadi","member":"Anna","installation_id":"a","device_id":"b"})",
           R"({"version":1,"namespace":"divadi","installation_id":"a","device_id":"b"})",
           R"({"version":1,"revision":-1,"namespace":"divadi","member":"Anna","installation_id":"a","device_id":"b"})",
           R"([1,"divadi"])",
       })
    EXPECT_FALSE(parse_profile(text).has_value()) << text;
}

// GoogleTest builds a new fixture object for each test, so no test sees files left by another.
class SuiteFolder : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return folder.file(name); }
  // The temporary stream closes at the end of the statement, so the text is on file before the
  // next call reads it. Opening it also cuts off the old content.
  void write(const char* name, const std::string& text) const { std::ofstream(path(name)) << text; }
  test::ScratchFolder folder;
};

// Neither file: no profile; only the previous copy: that one. A damaged
// current file is never replaced by the previous copy.
TEST_F(SuiteFolder, LoadFallsBackOnlyWhileTheFileIsMissing) {
  // The outer value is the result, the inner one the optional profile: an empty folder counts as
  // success without a profile, not as an error.
  EXPECT_FALSE(load_suite_profile(folder.path()).value().has_value());
  write("suite-profile.previous", profile_text(anna));
  EXPECT_TRUE(suite_identity_eq(load_suite_profile(folder.path()).value().value(), anna));
  // Blanks fill a valid profile up to 4,097 bytes, one more than 4,096. The previous copy written
  // above is still good, so the error proves that there is no fall-back once the current file
  // exists.
  write("suite-profile.json", profile_text(anna) + std::string(4'097 - profile_text(anna).size(), ' '));
  EXPECT_EQ(load_suite_profile(folder.path()).error().message, "Bandidentiteit ongeldig; niets vervangen");
  write("suite-profile.json", R"({"version":1})");
  EXPECT_EQ(load_suite_profile(folder.path()).error().message, "Bandidentiteit ongeldig; niets vervangen");
}

// Saving stores once, succeeds again for the same profile, and refuses a
// different one (even one that differs only in revision), leaving no
// temporary file.
TEST_F(SuiteFolder, SaveNeverOverwrites) {
  ASSERT_TRUE(save_suite_profile(folder.path(), anna).ok());
  const auto first = file_text(path("suite-profile.json"));
  EXPECT_EQ(first, profile_text(anna));
  EXPECT_TRUE(save_suite_profile(folder.path(), anna).ok());
  Profile later = anna;
  later.revision = 1;
  EXPECT_EQ(save_suite_profile(folder.path(), later).error().message,
            "Dit toestel heeft al een andere vaste bandidentiteit. Bestaande gegevens blijven behouden.");
  EXPECT_EQ(file_text(path("suite-profile.json")), first);
  // One entry means that saving leaves just the profile: no previous copy and no lock file,
  // whereas a rename does leave its lock file behind.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  EXPECT_EQ(files, 1u);
}

// Renames keep the profile before the last one as the previous copy; a
// revision that does not rise is refused.
TEST_F(SuiteFolder, RenameKeepsThePreviousCopy) {
  ASSERT_TRUE(save_suite_profile(folder.path(), anna).ok());
  // Built by hand because renamed() would raise the revision; here the name changes while the
  // revision stays 0.
  Profile same_revision = anna;
  same_revision.member = "Bram";
  EXPECT_EQ(rename_suite_member(folder.path(), anna, same_revision).error().message,
            "Naamwissel hoort niet bij dezelfde bestaande bandtoegang");
  const auto bram = renamed(anna, "Bram");
  const auto femke = renamed(bram, "Femke");
  ASSERT_TRUE(rename_suite_member(folder.path(), anna, bram).ok());
  ASSERT_TRUE(rename_suite_member(folder.path(), bram, femke).ok());
  EXPECT_EQ(file_text(path("suite-profile.json")), profile_text(femke));
  EXPECT_EQ(file_text(path("suite-profile.previous")), profile_text(bram));
  // The stored profile is Femke by now, so a caller still starting from Bram is refused, although
  // the new revision, 3, is higher than the stored 2. This keeps one editor from undoing another's
  // change.
  EXPECT_EQ(rename_suite_member(folder.path(), bram, renamed(femke, "Joris")).error().message,
            "De vaste gebruiker is intussen gewijzigd");
  // The file staying behind does not mean that an edit is running; what counts is the flock on it.
  EXPECT_TRUE(std::filesystem::exists(path(".suite-edit.lock")));
}

// The edit lock refuses a second writer, also one in the same process.
TEST_F(SuiteFolder, RenameWhileTheLockIsHeldIsRefused) {
  ASSERT_TRUE(save_suite_profile(folder.path(), anna).ok());
  // flock belongs to the open file description, so this separate open conflicts with the store's
  // own even within one process. Closing the descriptor releases the lock, and the rename below
  // then succeeds with the file still there.
  const int held = ::open(path(".suite-edit.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(rename_suite_member(folder.path(), anna, renamed(anna, "Bram")).error().message,
            "Bandidentiteit wordt al bijgewerkt");
  ::close(held);
  EXPECT_TRUE(rename_suite_member(folder.path(), anna, renamed(anna, "Bram")).ok());
}

// Protocol and device code are right here, so a case varies the device list alone.
Value manifest_with(const Value& devices) {
  return Value{{"protocol", "divadi-cloud-1"}, {"device_id", anna.device_id}, {"devices", devices}};
}

// The manifest must hold exactly one unrevoked entry of this installation.
TEST(SuiteAccess, ManifestCheck) {
  // An explicit null marks the entry as not revoked. Leaving the member out is not taken to mean
  // the same, as the case without it shows.
  const Value own = {{"id", anna.device_id}, {"installation_id", anna.installation_id}, {"revoked_at", nullptr}};
  Value without_revoked = own;
  without_revoked.erase("revoked_at");
  Value revoked = own;
  revoked["revoked_at"] = 5;
  struct Case {
    Value manifest;
    const char* message;  // nullptr: accepted
  };
  Value other_protocol = manifest_with(Value::array({own}));
  other_protocol["protocol"] = "divadi-cloud-2";
  const char* foreign = "De bestaande online toegang hoort niet bij deze installatie. Niets vervangen.";
  // An unrelated entry beside the own one does no harm, but the own one twice does. The cases
  // lacking the device code or the list carry no protocol either, yet get their own message rather
  // than the general one.
  const Case cases[] = {
      {manifest_with(Value::array({Value{{"id", "x"}}, own})), nullptr},
      {Value{{"devices", Value::array()}}, "Bestaande online apparaatcode ontbreekt"},
      {Value{{"device_id", anna.device_id}}, "Bestaande apparatenlijst ontbreekt"},
      {manifest_with(Value::array()), "Bestaand toestel ontbreekt in het eigen manifest"},
      {manifest_with(Value::array({own, own})), foreign},
      {manifest_with(Value::array({without_revoked})), foreign},
      {manifest_with(Value::array({revoked})), foreign},
      {other_protocol, foreign},
  };
  for (const auto& c : cases) {
    const auto profile = check_manifest_device(c.manifest, anna.installation_id, "Anna");
    if (c.message == nullptr) {
      ASSERT_TRUE(profile.ok()) << profile.error().message;
      // The manifest holds no member name, so that part of the profile has to come from the
      // argument.
      EXPECT_TRUE(suite_identity_eq(*profile, anna));
      continue;
    }
    ASSERT_FALSE(profile.ok()) << c.manifest.dump();
    EXPECT_EQ(profile.error().message, c.message);
  }
}

// A received access keeps the revision for the same member and raises it by
// one for a new name; its code must carry this link's prefix.
TEST(SuiteAccess, ReceivedAccessCheck) {
  const std::string prefix = "divadi-cloud-1|https://divadi.nl|";
  auto received = [&](const char* member, const std::string& code) {
    return Value{{"code", code},
                 {"namespace", "divadi"},
                 {"member", member},
                 {"installation_id", anna.installation_id},
                 {"device_id", anna.device_id}};
  };
  // The last argument is the code expected after the prefix; nullopt leaves that part unchecked,
  // as the code ending in abc passes either way.
  EXPECT_EQ(check_received_access(anna, received("Anna", prefix + "abc"), "Anna", std::nullopt).value().revision, 0u);
  EXPECT_EQ(check_received_access(anna, received("Bram", prefix + "abc"), "Bram", "abc").value().revision, 1u);
  // The prefix is 33 characters long, so cutting it to 32 drops just the closing bar. The next
  // case has the whole prefix one place too late: it must stand at the very start.
  EXPECT_EQ(check_received_access(anna, received("Bram", prefix.substr(0, 32)), "Bram", std::nullopt).error().message,
            "De ontvangen toegang heeft een andere herkomst");
  EXPECT_EQ(check_received_access(anna, received("Bram", "x" + prefix + "abc"), "Bram", std::nullopt).error().message,
            "De ontvangen toegang heeft een andere herkomst");
  const char* mismatch = "De ontvangen naamwissel hoort niet bij de bestaande toesteltoegang. Niets vervangen.";
  EXPECT_EQ(check_received_access(anna, received("Bram", prefix + "abc"), "Femke", std::nullopt).error().message,
            mismatch);
  EXPECT_EQ(check_received_access(anna, received("Bram", prefix + "abc"), "Bram", "abd").error().message, mismatch);
  // The installation's id serves as the wrong device code: well-formed, but not this device's.
  Value other_device = received("Anna", prefix + "abc");
  other_device["device_id"] = anna.installation_id;
  EXPECT_EQ(check_received_access(anna, other_device, "Anna", std::nullopt).error().message, mismatch);
}

}  // namespace
}  // namespace network
