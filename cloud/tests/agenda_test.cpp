#include <gtest/gtest.h>

#include "cloud/agenda.hpp"
#include "cloud/tests/cloud_fixture.hpp"
#include "core/tests/agenda/sample_event.hpp"

namespace cloud {
namespace {

using namespace std::chrono_literals;

// Reads every calendar as the one sample appointment whose uid is the text.
class SampleCalendar final : public core::library::CalendarReader {
 public:
  core::Result<std::vector<core::agenda::Event>> import_ics(std::string_view text) const override {
    return std::vector<core::agenda::Event>{core::agenda::testing::sample_event(std::string(text))};
  }
};

// The calendar text goes into the JSON unescaped, so it must hold no quotes or backslashes.
std::string agenda_document(const std::string& ics, const std::string& protocol = "divadi-agenda-1") {
  return R"({"protocol":")" + protocol + R"(","ics":")" + ics + R"(","fetched_at":"2023-11-14T10:00:00Z"})";
}

class CloudAgenda : public ::testing::Test {
 protected:
  CloudAgenda() {
    link.library->inputs.calendar_reader = &calendar;
    // A constructor cannot use the ASSERT macros, which return from the function, so EXPECT is
    // used here.
    EXPECT_TRUE(set_library_notifier(link.shared, [this] { ++notified; }));
  }
  std::string fetch(bool on_demand) {
    // Generation 0 stands for the link as the test begins; the result becomes an error message,
    // "applied" or "not fetched".
    auto fetched = fetch_agenda(link.shared, test::linked_record().settings(), 0, on_demand);
    if (!fetched) return fetched.error().message;
    return *fetched ? "applied" : "not fetched";
  }
  std::size_t agenda_requests() { return link.service->requests.size(); }

  SampleCalendar calendar;
  core::testing::TemporaryFolder folder{"cloud-agenda"};
  // Declared after `folder`, whose path it needs when it is built.
  test::Link link{folder.path().string(), test::linked_record()};
  int notified = 0;
};

TEST_F(CloudAgenda, FetchStoresAndTellsOnlyOnChange) {
  link.service->reply(200, agenda_document("gig-1@example.org"));
  EXPECT_EQ(fetch(true), "applied");
  EXPECT_EQ(notified, 1);
  ASSERT_TRUE(link.library->items.document.online_agenda);
  EXPECT_EQ(link.library->items.document.online_agenda->events.size(), 1u);
  EXPECT_EQ(link.service->requests[0].url, "https://divadi.nl/api/bandapp/v1/agenda");
  link.service->reply(200, agenda_document("gig-1@example.org"));
  EXPECT_EQ(fetch(true), "applied");
  // The second reply brings the same appointment, so it counts as applied but the notifier stays
  // silent.
  EXPECT_EQ(notified, 1);
}

// The first fetch is at 0 s, 299 s later no request goes out, and at 300 s one does. The 404
// starts the wait too, and an on-demand fetch right afterwards ignores it.
TEST_F(CloudAgenda, RoundsFetchAtMostOncePer300Seconds) {
  link.service->reply(404);
  EXPECT_EQ(fetch(false), "not fetched");
  link.clocks->now += 299s;
  EXPECT_EQ(fetch(false), "not fetched");
  EXPECT_EQ(agenda_requests(), 1u);
  link.clocks->now += 1s;
  link.service->reply(404);
  EXPECT_EQ(fetch(false), "not fetched");
  EXPECT_EQ(agenda_requests(), 2u);
  link.service->reply(404);
  EXPECT_EQ(fetch(true), "not fetched");
  EXPECT_EQ(agenda_requests(), 3u);
}

TEST_F(CloudAgenda, RefusedRepliesKeepTheStoredAgenda) {
  // An absent reply stands for an unreachable service. The size 3,145,729 is 3 × 1,024 × 1,024 +
  // 1, one byte too many, tried once as a real body and once as a stated length with an empty
  // body.
  struct Case {
    std::optional<Reply> reply;
    std::string message;
  } cases[] = {
      {std::nullopt, "Agenda niet bereikbaar; opgeslagen afspraken behouden"},
      {Reply{200, {}, agenda_document("x", "divadi-agenda-2"), false},
       "Onbekende online agenda; opgeslagen afspraken behouden"},
      {Reply{200, {}, "not json", false}, "Online agenda is ongeldig; opgeslagen afspraken behouden"},
      {Reply{200, {}, std::string(3'145'729, ' '), false}, "Online pakket is te groot"},
      {Reply{200, 3'145'729, "", false}, "Online pakket is te groot"},
      {Reply{200, {}, R"({"protocol":"divadi-agenda-1","fetched_at":"2023-11-14T10:00:00Z"})", false},
       "Online agenda ontbreekt"},
      {Reply{200, {}, R"({"protocol":"divadi-agenda-1","ics":"x"})", false}, "Agendaversie ontbreekt"},
      {Reply{500, {}, "", false}, "Online opslag is tijdelijk niet beschikbaar; lokale gegevens blijven bruikbaar."},
  };
  for (const auto& c : cases) {
    link.service->answers.push_back([reply = c.reply](const Request&) { return reply; });
    EXPECT_EQ(fetch(true), c.message);
    EXPECT_FALSE(link.library->items.document.online_agenda);
  }
  // No refused reply may reach the notifier, since the library did not change.
  EXPECT_EQ(notified, 0);
}

TEST_F(CloudAgenda, SyncSwitchedOffMeanwhileStoresNothing) {
  // Switches the link off while the request is under way. Taking `state` here works only because
  // the fetch holds no lock during a request.
  link.service->answers.push_back([this](const Request&) {
    link.shared.state.lock()->enabled = false;
    return std::optional<Reply>(Reply{200, {}, agenda_document("gig-1@example.org"), false});
  });
  EXPECT_EQ(fetch(true), "Online koppeling is gewijzigd");
  // The generation is still 0, so the cleared switch alone stops the store.
  EXPECT_FALSE(link.library->items.document.online_agenda);
}

TEST_F(CloudAgenda, OnDemandWithSyncOffAsksNothing) {
  link.shared.state.lock()->enabled = false;
  auto refreshed = refresh_agenda(link.shared);
  ASSERT_TRUE(refreshed);
  // Being switched off is no error on demand: the call succeeds with false and sends nothing.
  EXPECT_FALSE(*refreshed);
  EXPECT_EQ(agenda_requests(), 0u);
}

}  // namespace
}  // namespace cloud
