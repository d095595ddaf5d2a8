/*
 * Runs evaluate_manifest on manifests built in memory and compares either the error message or the
 * resulting state; neither the network nor the disk is touched. The helpers stack: release gives
 * one acceptable desktop entry, android_release extends it, with changes one member and wraps the
 * entry in a manifest, and failure turns the outcome into a single string. Since the member cases
 * start from an entry that passes, a refusal can be pinned on the member that was changed. The
 * last test takes parse_version on its own.
 */
#include "network/updates/manifest.hpp"

#include <gtest/gtest.h>

#include "network/updates/release_rules.hpp"

namespace network::updates {
namespace {

using core::json::Value;

// Only the shape matters here, 64 hex digits, because these tests never hash real bytes.
const std::string hash(64, 'a');

// The ending is pasted into the url apart from the platform, so a test can build a pair that does
// not belong together, such as linux with ".exe". The `notes` member is there to be left out: the
// whole-value comparison further down fails if it reaches the answer.
Value release(std::string_view platform = "windows", std::string_view ending = ".exe") {
  return Value{{"app", "zezododa"},
               {"platform", platform},
               {"version", "1.2.0"},
               {"url", "https://divadi.nl/downloads/DIVADI_zezododa_1.2.0" + std::string(ending)},
               {"size", 1000u},
               {"sha256", hash},
               {"notes", "niet overgenomen"}};
}

// Starts from the desktop entry, so the common checks pass and a refusal in the Android test comes
// from one of these four added members.
Value android_release() {
  Value r = release("android", ".apk");
  r["packageName"] = "nl.divadi.app";
  r["versionCode"] = 7u;
  r["minSdk"] = 24u;
  r["abis"] = Value::array({"arm64-v8a"});
  return r;
}

// The schema has to be an integer: the refusal cases show that 1.0 and "1" are not taken for 1.
Value manifest_of(Value releases) { return Value{{"schema", 1u}, {"releases", std::move(releases)}}; }

// A success becomes "ok: " plus the state as JSON, which cannot equal an expected message and
// shows in the test output what was accepted. Tests that expect success compare the first three
// characters. The running version is fixed at 1.1.0, below the 1.2.0 of release().
std::string failure(const Value& manifest, std::string_view platform = "windows") {
  const auto state = evaluate_manifest(manifest, "zezododa", platform, "1.1.0");
  return state.ok() ? "ok: " + state->dump() : state.error().message;
}

// Works on its own copy of the entry and returns a whole manifest, not an entry; a caller that
// needs the entry back takes ["releases"][0].
Value with(Value r, const std::string& key, Value value) {
  r[key] = std::move(value);
  return manifest_of(Value::array({std::move(r)}));
}

// Each way a manifest or its one release is refused, with its own message.
TEST(Manifest, RefusesEachBadPart) {
  // Twenty entries of another app plus one good entry. The fillers lack a version and a url, yet
  // the expected message is the one for the list itself, so entries of other apps count towards
  // its length.
  Value twenty_one = Value::array();
  for (int i = 0; i < 20; ++i) twenty_one.push_back(Value{{"app", "mixlane"}, {"platform", "windows"}});
  twenty_one.push_back(release());
  struct Case {
    Value manifest;
    std::string message;
  };
  // The message shows which check refused. Two entries for one app and platform are duplicates
  // even when their versions differ (1.2.0 and 1.0.0). 18446744073709551616 is 2^64, one more than
  // 64 bits hold. 209'715'201 is one byte over 200 × 1,048,576. 1.5e3 equals 1500 but is a
  // floating-point number, and that type is refused. The .zip in the last row has an acceptable
  // link and fails only because the platform is windows.
  const Case cases[] = {
      {Value{{"schema", 1.0}, {"releases", Value::array()}}, "Het updateoverzicht wordt nog niet ondersteund"},
      {Value{{"schema", "1"}, {"releases", Value::array()}}, "Het updateoverzicht wordt nog niet ondersteund"},
      {Value{{"schema", 2u}, {"releases", Value::array()}}, "Het updateoverzicht wordt nog niet ondersteund"},
      {Value::array({1}), "Het updateoverzicht wordt nog niet ondersteund"},
      {Value{{"schema", 1u}}, "Het updateoverzicht is ongeldig"},
      {manifest_of(twenty_one), "Het updateoverzicht is ongeldig"},
      {manifest_of(Value::array({release(), with(release(), "version", "1.0.0")["releases"][0]})),
       "Het updateoverzicht bevat dubbele versies"},
      {manifest_of(Value::array({release(), release()})), "Het updateoverzicht bevat dubbele versies"},
      {with(release(), "version", "1.2"), "De updateversie is ongeldig"},
      {with(release(), "version", "v1.2.3"), "De updateversie is ongeldig"},
      {with(release(), "version", "1.2.3-beta"), "De updateversie is ongeldig"},
      {with(release(), "version", "1.2.3.4"), "De updateversie is ongeldig"},
      {with(release(), "version", "1.2.18446744073709551616"), "De updateversie is ongeldig"},
      {with(release(), "version", 3), "De updateversie is ongeldig"},
      {with(release(), "url", "https://divadi.nl/downloads/sub/DIVADI.exe"), "De downloadlink is ongeldig"},
      {with(release(), "url", "https://divadi.nl/downloads/DIVADI.EXE"), "De downloadlink is ongeldig"},
      {with(release(), "url", "https://divadi.nl/downloads/.DIVADI.exe"), "De downloadlink is ongeldig"},
      {with(release(), "url", "https://divadi.nl/downloads/a..b.exe"), "De downloadlink is ongeldig"},
      {with(release(), "url", "https://divadi.nl/downloads/x.exe?y=1"), "De downloadlink is ongeldig"},
      {with(release(), "url", "http://divadi.nl/downloads/DIVADI.exe"), "De downloadlink is ongeldig"},
      {with(release(), "url", "https://elders.nl/downloads/DIVADI.exe"), "De downloadlink is ongeldig"},
      {with(release(), "size", 0u), "De downloadgrootte is ongeldig"},
      {with(release(), "size", 209'715'201u), "De downloadgrootte is ongeldig"},
      {with(release(), "size", 1.5e3), "De downloadgrootte is ongeldig"},
      {with(release(), "size", -5), "De downloadgrootte is ongeldig"},
      {with(release(), "sha256", std::string(63, 'a')), "De bestandscontrole ontbreekt"},
      {with(release(), "sha256", std::string(63, 'a') + "g"), "De bestandscontrole ontbreekt"},
      {with(release(), "url", "https://divadi.nl/downloads/DIVADI.zip"), "De download past niet bij dit apparaat"},
  };
  // All rows share this line, so the printed manifest is what tells a failing row from the others.
  for (const auto& c : cases) EXPECT_EQ(failure(c.manifest), c.message) << c.manifest.dump();
}

// A platform the manifest names but that has no download, and the desktop
// row of this build's own platform.
TEST(Manifest, KnowsWhichPlatformsDownloadWhat) {
  // Entry and request both say beos, so the entry is found and the refusal is about the platform.
  // Had no entry matched, the answer would have been the state "unsupported" and not an error.
  EXPECT_EQ(failure(manifest_of(Value::array({release("beos", ".exe")})), "beos"), "Geen download voor dit apparaat");
  const auto linux_zip =
      evaluate_manifest(manifest_of(Value::array({release("linux", ".zip")})), "zezododa", "linux", "1.1.0");
  ASSERT_TRUE(linux_zip.ok());
  EXPECT_EQ((*linux_zip)["status"], "available");
  // The same .exe link is accepted for windows, so what fails here is the pairing with linux.
  EXPECT_EQ(failure(manifest_of(Value::array({release("linux", ".exe")})), "linux"),
            "De download past niet bij dit apparaat");
  EXPECT_EQ(failure(manifest_of(Value::array({release("mac", ".zip")})), "mac").substr(0, 3), "ok:");
}

// The answer is built fresh: checked members only, hash case kept, the
// versions compared as numbers.
TEST(Manifest, AnswersAvailableCurrentOrUnsupported) {
  Value upper = release();
  // Upper-case hex digits must pass the hash check and come back as they were given.
  upper["sha256"] = std::string(64, 'F');
  // The 7 is not an object and has to be skipped without spoiling the manifest. 1.2.0 is newer
  // than 1.1.9 because the second part decides (2 over 1), whatever the third part says.
  const auto state = evaluate_manifest(manifest_of(Value::array({7, upper})), "zezododa", "windows", "1.1.9");
  ASSERT_TRUE(state.ok());
  // Compares the whole value, so one member too many, such as `notes`, fails as surely as a
  // missing one.
  EXPECT_EQ(*state, (Value{{"status", "available"},
                           {"current", "1.1.9"},
                           {"fallback", "https://divadi.nl/apps/downloads/"},
                           {"release",
                            {{"app", "zezododa"},
                             {"platform", "windows"},
                             {"version", "1.2.0"},
                             {"url", "https://divadi.nl/downloads/DIVADI_zezododa_1.2.0.exe"},
                             {"size", 1000u},
                             {"sha256", std::string(64, 'F')}}}}));

  // Equal versions give "current": an update has to be strictly newer.
  EXPECT_EQ((*evaluate_manifest(manifest_of(Value::array({release()})), "zezododa", "windows", "1.2.0"))["status"],
            "current");
  // As numbers 10 is more than 9, so 1.10.0 is newer; compared as text, "1.10.0" would sort before
  // "1.9.9" and the update would be missed.
  EXPECT_EQ((*evaluate_manifest(with(release(), "version", "1.10.0"), "zezododa", "windows", "1.9.9"))["status"],
            "available");
  // Exactly 200 MiB is still accepted; with the refused 209'715'201 above this fixes the bound on
  // both sides.
  EXPECT_EQ(
      (*evaluate_manifest(with(release(), "size", 209'715'200u), "zezododa", "windows", "1.0.0"))["release"]["size"],
      209'715'200u);

  // Another platform's entry does not count, not even as a duplicate.
  const auto none =
      evaluate_manifest(manifest_of(Value::array({release("mac", ".zip")})), "zezododa", "windows", "1.0.0");
  // Having nothing for this platform is a successful answer with a message and a fallback page,
  // and it has no `release` member.
  EXPECT_EQ(*none, (Value{{"status", "unsupported"},
                          {"current", "1.0.0"},
                          {"message", "Download voor dit apparaat bekijken"},
                          {"fallback", "https://divadi.nl/apps/downloads/"}}));
  // An empty list is valid, unlike the missing `releases` that is refused above.
  EXPECT_EQ((*evaluate_manifest(manifest_of(Value::array()), "zezododa", "windows", "1.0.0"))["status"], "unsupported");
}

// The empty manifest is valid and would give "unsupported", so these errors can only come from the
// arguments. "1.0" fails because a version needs three parts.
TEST(Manifest, RefusesAnUnknownAppOrRunningVersion) {
  const Value manifest = manifest_of(Value::array());
  EXPECT_EQ(evaluate_manifest(manifest, "onbekend", "windows", "1.0.0").error().message,
            "De appversie kan niet worden bepaald");
  EXPECT_EQ(evaluate_manifest(manifest, "zezododa", "windows", "1.0").error().message,
            "De appversie kan niet worden bepaald");
}

// The Android members, each at and past its bounds.
TEST(Manifest, ChecksTheAndroidMembers) {
  // Gives the error message, or text starting with "ok:", for a good Android entry with one member
  // replaced.
  const auto android = [](const std::string& key, Value value) {
    return failure(with(android_release(), key, std::move(value)), "android");
  };
  // Each name is non-empty, so the number of names is what is being tested.
  Value seventeen = Value::array();
  for (int i = 0; i < 17; ++i) seventeen.push_back("x86");
  // 23 and 101 are refused, while 100 here and the 24 of android_release pass: the range is 24 to
  // 100, both included.
  EXPECT_EQ(android("minSdk", 23u), "Android-minimumversie ontbreekt");
  EXPECT_EQ(android("minSdk", 101u), "Android-minimumversie ontbreekt");
  EXPECT_EQ(android("minSdk", 100u).substr(0, 3), "ok:");
  // The three refused names have a single part, an empty part and a hyphen.
  EXPECT_EQ(android("packageName", "nl"), "Android-pakketnaam ontbreekt");
  EXPECT_EQ(android("packageName", "nl..app"), "Android-pakketnaam ontbreekt");
  EXPECT_EQ(android("packageName", "nl.di-vadi"), "Android-pakketnaam ontbreekt");
  // Well formed but 161 characters long: 3 for "nl." and 158 more.
  EXPECT_EQ(android("packageName", "nl." + std::string(158, 'a')), "Android-pakketnaam ontbreekt");
  EXPECT_EQ(android("abis", Value::array()), "Android-architectuur ontbreekt");
  EXPECT_EQ(android("abis", seventeen), "Android-architectuur ontbreekt");
  EXPECT_EQ(android("abis", Value::array({""})), "Android-architectuur ontbreekt");
  EXPECT_EQ(android("versionCode", 0u), "Android-versiecode ontbreekt");
  // Equal to 1 in value, but a floating-point number and therefore refused, as with the schema.
  EXPECT_EQ(android("versionCode", 1.0), "Android-versiecode ontbreekt");
  const auto state = evaluate_manifest(manifest_of(Value::array({android_release()})), "zezododa", "android", "1.0.0");
  ASSERT_TRUE(state.ok());
  EXPECT_EQ((*state)["release"]["abis"], Value::array({"arm64-v8a"}));
  EXPECT_EQ((*state)["release"]["minSdk"], 24u);
}

TEST(ReleaseRules, ParsesVersionsAsThreeNumbers) {
  EXPECT_EQ(parse_version("0.9.56"), (Version{0, 9, 56}));
  // The largest 64-bit value must still fit in a part; one more is refused in the manifest cases
  // above.
  EXPECT_EQ(parse_version("18446744073709551615.0.0"), (Version{UINT64_MAX, 0, 0}));
  // Covers empty text, an empty part in each position, a trailing space, a sign and a letter.
  // Number parsers such as strtoull accept a leading plus, so that case guards against relying on
  // one unchecked.
  for (const char* bad : {"", "1..2", ".1.2", "1.2.", "1.2.3 ", "+1.2.3", "1.2.x"})
    EXPECT_FALSE(parse_version(bad)) << bad;
}

}  // namespace
}  // namespace network::updates
