/*
 * Drives the two member profile paths, "member-profile/lan" and "member-profile/cloud", through
 * show_api against a fake app. Each test starts from Anna's profile saved in a folder of its own.
 * Requests go through `ask`, which parses the reply, while hooks in the fake peer and in
 * EchoProfiles change the member, the token or the epoch in the middle of a call. That timing
 * matters, because both paths check identity and epoch before the exchange and again after it. The
 * shared event log shows whether the peer was reached at all.
 */
#include "app/show_api/profile_exchange.hpp"

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "app/show_api/show_api.hpp"
#include "app/tests/fakes.hpp"
#include "network/suite/store.hpp"
#include "platform/tests/waiting.hpp"

namespace {

using app::testing::Events;
using app::testing::FakeApp;
using app::testing::FakeCloud;
using core::json::Value;

const network::Profile anna{
    1, 0, "divadi", "Anna", "6f9619ff-8b86-4011-b42d-00000000aaaa", "6f9619ff-8b86-4011-b42d-00000000bbbb"};

// Answers every request with what reached it; `during` runs meanwhile.
struct EchoProfiles {
  core::Result<Value> operator()(const std::string& data_folder, const std::string& token, const std::string& member,
                                 const std::string& namespace_name, const app::member_profile::Ticket& ticket,
                                 const Value& request) const {
    // An empty std::function throws when called, so a test that sets no hook must skip it here.
    if (*during) (*during)();
    return Value{{"folder", data_folder},        {"token", token},    {"member", member}, {"namespace", namespace_name},
                 {"ticket", ticket.has_value()}, {"request", request}};
  }
  // Held by pointer because SetUp copies this object into the app context. The copy shares the
  // pointer, so a hook that a test sets later through `*profiles.during` still runs inside the
  // app's call.
  std::shared_ptr<std::function<void()>> during = std::make_shared<std::function<void()>>();
};

// A fake app whose data folder is a scratch folder holding Anna's profile.
class ProfileExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = ::testing::TempDir() + "divadi-profile-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A run that was broken off may have left its folder behind; a stale profile there would
    // otherwise be found by this one.
    std::filesystem::remove_all(folder);
    fake.context->data_folder = folder;
    fake.context->member_profiles = profiles;
    fake.context->cloud = cloud;
    // Drops whatever was logged while the fakes were built and wired, so tests can compare the
    // whole log with an exact list.
    fake.events->clear();
    ASSERT_TRUE(network::save_suite_profile(folder, anna).ok());
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  core::Result<Value> ask(const char* path, const std::optional<Value>& body) {
    return app::testing::parsed(app::show_api(*fake.context, path, body));
  }
  // Another member takes the device over.
  void change_member() const {
    // The copy keeps the namespace and both identifiers, so the change seen by the code under test
    // is one of member and revision within the same band.
    auto bram = anna;
    bram.member = "Bram";
    bram.revision = 1;
    ASSERT_TRUE(network::rename_suite_member(folder, anna, bram).ok());
  }
  // A pause from another thread: it raises the epoch at once, then waits
  // for the running call's permit.
  void pause_meanwhile() {
    // Read before the thread starts. Read afterwards, it could already hold the raised epoch, and
    // the wait below would look for a second change that does not come.
    const auto before = fake.context->activity->epoch();
    pauser = std::thread([this] { fake.fall_asleep(); });
    // Returns only once the epoch has moved, so the call that runs this hook is certain to finish
    // in a newer epoch than it started in. Joining here instead would deadlock: the pauser waits
    // for the permit of the very call that is running the hook.
    ASSERT_TRUE(platform::test::eventually([&] { return fake.context->activity->epoch() != before; }));
  }

  std::string folder;
  FakeApp fake;
  EchoProfiles profiles;
  std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>(std::make_shared<Events>());
  // Joined by the test that starts it, after the call has returned. A std::thread destroyed while
  // still joinable ends the whole program.
  std::thread pauser;
};

const char* const expired =
    "De opdracht is vervallen doordat de app pauzeerde of opnieuw werd geopend. Voer de handeling opnieuw uit.";

// Bodies and snapshots that do not fit are refused before the peer service
// is asked.
TEST_F(ProfileExchange, LanRefusesForeignRequests) {
  const Value lan = {{"protocol", "divadi-member-profile-lan-1"}, {"namespace", "divadi"}, {"member", "Anna"}};
  // Builds a body whose snapshot differs from the accepted one in a single field. A null value
  // removes the field: changed("protocol", nullptr) leaves only namespace and member.
  auto changed = [&](const char* name, const Value& value) {
    Value snapshot = lan;
    if (value.is_null()) snapshot.erase(name);
    else snapshot[name] = value;
    return Value{{"snapshot", snapshot}};
  };
  struct Case {
    std::optional<Value> body;
    const char* message;
  };
  const char* foreign = "Profielsnapshot hoort niet bij deze Dazazozizuridadav";
  // The rows go from the outside in. The body must be an object with "snapshot" as its one key, so
  // an extra "x" is refused even beside a null snapshot. Then the snapshot itself must be an
  // object or null, so 1 gets its own message. Last, protocol, namespace and member must each
  // match the saved profile.
  const Case cases[] = {
      {std::nullopt, "Ongeldige profieluitwisseling"},
      {Value::object(), "Ongeldige profieluitwisseling"},
      {Value{{"snapshot", nullptr}, {"x", 1}}, "Ongeldige profieluitwisseling"},
      {Value::array(), "Ongeldige profieluitwisseling"},
      {Value{{"snapshot", 1}}, "Profielsnapshot ongeldig"},
      {changed("protocol", nullptr), foreign},
      {changed("protocol", "divadi-member-profile-lan-2"), foreign},
      {changed("namespace", "band"), foreign},
      {changed("member", "Bram"), foreign},
  };
  for (const auto& c : cases) {
    const auto reply = ask("member-profile/lan", c.body);
    ASSERT_FALSE(reply.ok()) << (c.body ? c.body->dump() : "absent");
    EXPECT_EQ(reply.error().message, c.message) << (c.body ? c.body->dump() : "absent");
  }
  EXPECT_EQ(*fake.events, Events{});
  std::filesystem::remove(folder + "/suite-profile.json");
  // The body is acceptable this time, so the refusal can only come from the profile that was just
  // removed.
  EXPECT_EQ(ask("member-profile/lan", Value{{"snapshot", nullptr}}).error().message,
            "Kies eerst je persoonlijke Dazazozizuridadav");
}

// The exchange runs for the profile's member; an answer that comes after
// the member changed or the app paused is dropped.
TEST_F(ProfileExchange, LanAnswersOnlyForTheSameIdentityAndEpoch) {
  const auto reply = ask("member-profile/lan", Value{{"snapshot", nullptr}});
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(*reply, (Value{{"member", "Anna"}, {"snapshot", nullptr}}));
  EXPECT_EQ(*fake.events, Events{"profile exchange divadi Anna"});

  fake.peer->during_exchange = [this] { change_member(); };
  EXPECT_EQ(ask("member-profile/lan", Value{{"snapshot", nullptr}}).error().message,
            "Dazazozizuridadav gewijzigd; profielantwoord genegeerd");

  // The member is Bram from the start of this call, since the previous step renamed the profile on
  // disk. Identity therefore agrees before and after, and only the epoch can cause the refusal.
  fake.peer->during_exchange = [this] { pause_meanwhile(); };
  const auto late = ask("member-profile/lan", Value{{"snapshot", nullptr}});
  pauser.join();
  EXPECT_EQ(late.error().message, expired);
}

// The online request carries the device token and the member; it needs a
// linked device, and its answer is dropped when the identity or the link
// changed meanwhile.
TEST_F(ProfileExchange, CloudRequestChecksBeforeAndAfter) {
  const Value request = {{"method", "GET"}, {"body", {{"theme", "dark"}}}};
  EXPECT_EQ(ask("member-profile/cloud", request).error().message,
            "Online bibliotheek niet gekoppeld; persoonlijke profielsync blijft lokaal bewaard");
  cloud->token = "device-token";
  const auto reply = ask("member-profile/cloud", request);
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  // The echo shows what the endpoint was handed: folder, token, member and namespace come from the
  // app, the request passes through unchanged, and no ticket goes along.
  EXPECT_EQ(*reply, (Value{{"folder", folder},
                           {"token", "device-token"},
                           {"member", "Anna"},
                           {"namespace", "divadi"},
                           {"ticket", false},
                           {"request", request}}));

  *profiles.during = [this] { cloud->token = "other-token"; };
  EXPECT_EQ(ask("member-profile/cloud", request).error().message,
            "Gebruiker of online koppeling gewijzigd; profielantwoord genegeerd");
  // Puts the linked token back, so that the member is the only thing that changes in the next
  // case.
  cloud->token = "device-token";
  *profiles.during = [this] { change_member(); };
  EXPECT_EQ(ask("member-profile/cloud", request).error().message,
            "Gebruiker of online koppeling gewijzigd; profielantwoord genegeerd");
  *profiles.during = [this] {
    // Both files go, because change_member has saved a second profile by now and the folder should
    // hold no identity when the answer returns.
    std::filesystem::remove(folder + "/suite-profile.json");
    std::filesystem::remove(folder + "/suite-profile.previous");
  };
  EXPECT_EQ(ask("member-profile/cloud", request).error().message, "Bandidentiteit gewijzigd");
  *profiles.during = {};
  // The profile is still gone from the step before, but now it is missing at the start of the
  // call, which gives a different message than losing it halfway.
  EXPECT_EQ(ask("member-profile/cloud", std::nullopt).error().message,
            "Kies eerst je bestaande persoonlijke Dazazozizuridadav");
}

// While the app sleeps both paths stop at their first epoch check.
TEST_F(ProfileExchange, NothingIsExchangedWhileAsleep) {
  // Linked first, so the cloud path cannot stop at the missing link and has to reach the epoch
  // check.
  cloud->token = "device-token";
  fake.fall_asleep();
  EXPECT_EQ(ask("member-profile/lan", Value{{"snapshot", nullptr}}).error().message, expired);
  EXPECT_EQ(ask("member-profile/cloud", Value::object()).error().message, expired);
  EXPECT_EQ(*fake.events, Events{"sleep"});
}

}  // namespace
