#include "core/library/collect_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/agenda/event_json.hpp"
#include "core/tests/agenda/sample_event.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::agenda {
namespace {

using testing::sample_event;

std::vector<std::string> titles(const std::vector<Event>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.title + (e.source_present ? "+" : "-") + e.set_id.value_or(""));
  return out;
}

Event titled(const char* uid, const char* title, std::optional<std::string> set = std::nullopt) {
  Event e = sample_event(uid);
  e.title = title;
  e.set_id = std::move(set);
  return e;
}

// Library appointments in key order, each replaced in place by its online
// version with the library's link; online-only appointments follow in the
// online order with their own link; a library item in conflict hides both.
TEST(CollectEvents, MergesLibraryAndOnlineAgenda) {
  core::testing::LibraryFixture f;
  EXPECT_TRUE(library::collect_events(f.document).empty());
  const std::vector<Event> own{titled("a", "A", "set-a"), titled("b", "B"), titled("c", "C")};
  for (const auto& e : own) f.put(item_key(e), event_to_json(e));
  f.fork(item_key(own[2]), event_to_json(own[2]), event_to_json(titled("c", "C2")));
  EXPECT_EQ(titles(library::collect_events(f.document)), (std::vector<std::string>{"A+set-a", "B+"}));

  const std::vector<Event> online{titled("z", "Z", "set-z"), titled("a", "A online", "set-online"),
                                  titled("c", "C online"), titled("y", "Y")};
  f.document.online_agenda = Cache{online, "2024-04-01T10:00:00Z"};
  std::vector<std::string> expected{"A online+set-a", "B-", "Z+set-z", "Y+"};
  if (item_key(own[1]) < item_key(own[0])) std::swap(expected[0], expected[1]);
  EXPECT_EQ(titles(library::collect_events(f.document)), expected);
}

}  // namespace
}  // namespace core::agenda
