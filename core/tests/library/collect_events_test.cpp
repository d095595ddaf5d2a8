#include "core/library/collect_events.hpp"

#include <gtest/gtest.h>

#include <map>
#include <algorithm>
#include <string>
#include <string_view>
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

// What an import takes of the agenda for the appointments it brings is what
// collect_events gives for them: their links, and the list without them;
// and the one head of each one's library item, a deleted one's too, none
// for an item in conflict.
TEST(CollectEvents, GatheredForAnImportAsCollected) {
  core::testing::LibraryFixture f;
  const std::vector<Event> own{titled("a", "A", "5e1a0c2b-7d3e-4f60-9a1b-00000000000a"), titled("b", "B"),
                               titled("c", "C"), titled("d", "D", "5e1a0c2b-7d3e-4f60-9a1b-00000000000d")};
  for (const auto& e : own) f.put(item_key(e), event_to_json(e));
  f.fork(item_key(own[2]), event_to_json(own[2]), event_to_json(titled("c", "C2")));
  f.put(item_key(own[3]), std::nullopt);  // deleted: its online version stands alone
  const Event z = titled("z", "Z", "5e1a0c2b-7d3e-4f60-9a1b-00000000001a");
  const std::vector<Event> online{z, titled("a", "A online", "5e1a0c2b-7d3e-4f60-9a1b-0000000000ff"),
                                  titled("c", "C online", "5e1a0c2b-7d3e-4f60-9a1b-0000000000cc"),
                                  titled("d", "D online", "5e1a0c2b-7d3e-4f60-9a1b-0000000000dd"),
                                  titled("b", "B online", "5e1a0c2b-7d3e-4f60-9a1b-0000000000bb")};
  const std::vector<std::vector<std::string>> id_sets{
      {}, {own[0].id}, {own[0].id, z.id}, {own[2].id, own[3].id}, {own[0].id, own[1].id, own[3].id, z.id}};
  for (const bool with_online : {false, true}) {
    if (with_online) f.document.online_agenda = Cache{online, "2024-04-01T10:00:00Z"};
    const auto all = library::collect_events(f.document);
    for (const auto& id_set : id_sets) {
      SCOPED_TRACE(::testing::PrintToString(id_set) + (with_online ? " online" : ""));
      std::vector<std::string_view> ids(id_set.begin(), id_set.end());
      std::sort(ids.begin(), ids.end());
      std::vector<Event> rest;
      std::map<std::string, std::string, std::less<>> links;
      for (const auto& e : all) {
        if (!std::binary_search(ids.begin(), ids.end(), std::string_view(e.id))) rest.push_back(e);
        else if (e.set_id) links.emplace(e.id, *e.set_id);
      }
      const auto gathered = library::gather_agenda(f.document, ids);
      EXPECT_EQ(gathered.rest, rest);
      EXPECT_EQ(gathered.links, links);
      ASSERT_EQ(gathered.heads.size(), ids.size());
      for (std::size_t k = 0; k < ids.size(); ++k) {
        const auto item = f.document.store.revisions().find(std::string(item_key_prefix) + std::string(ids[k]));
        const auto heads = item != f.document.store.revisions().end() ? sync::heads(item->second) : sync::RevisionIds();
        EXPECT_EQ(gathered.heads[k] ? std::optional(sync::revision_id(*gathered.heads[k])) : std::nullopt,
                  heads.size() == 1 ? std::optional(*heads.begin()) : std::nullopt)
            << ids[k];
      }
    }
  }
}

}  // namespace
}  // namespace core::agenda
