/*
 * Checks which refusal a web assistant request meets first, by comparing message texts. The
 * fixture owns the assistant state, a stream channel and a closed flag; its helper sends one
 * request through web_assistant_request and hands back the error text. The first test varies
 * claims, path and body, then switches the link off and pauses the state. The second replaces the
 * state with one for another service and occupies a requester's slot before asking again.
 */
#include "app/services/web_assistant.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "app/messages.hpp"
#include "mirl/web/admission.hpp"
#include "mirl/web/messages.hpp"
#include "mirl/web/web_hash.hpp"
#include "network/suite/members.hpp"

namespace {

using browser_bridge::server::Claims;
using core::json::Value;

struct Assistant {
  // The process id in the name keeps test processes that run at the same time off each other's
  // file.
  std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / ("divadi-web-assistant-" + std::to_string(::getpid()) + ".json");
  bool online = true;
  // The callback captures this and reads online on each call, so a test can cut the link after the
  // state is built. The fixture must therefore outlive every use of this state.
  std::shared_ptr<mirl::web::WebAssistantState> state = std::make_shared<mirl::web::WebAssistantState>(
      path.string(), "setlist", mirl::web::Store{}, [this]() -> core::Result<mirl::web::ServiceAccess> {
        if (!online) return core::fail(app::message::assistant_needs_online_link);
        return mirl::web::ServiceAccess{"https://divadi.nl", "tok", "Bandtoestel"};
      });
  std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<browser_bridge::stream::StreamChannel> channel =
      std::make_shared<browser_bridge::stream::StreamChannel>();

  // Removing a path that does not exist is no error, so this also holds when a test wrote no file.
  ~Assistant() { std::filesystem::remove(path); }

  // An empty result means the request was accepted. Each call gets a new sender, but all of them
  // share the fixture's closed flag and channel.
  std::string refusal(const Claims& claims, std::string_view path, const Value& body = Value::object()) {
    auto stream = std::make_shared<browser_bridge::stream::StreamSender>("s1", closed, channel);
    const auto answer = app::web_assistant_request(state, claims, "Telefoon", path, body, std::move(stream));
    return answer ? "" : answer.error().message;
  }
};

Claims claims(std::string service, std::optional<std::string> member, bool writable) {
  Claims made;
  made.id = "grant-1";
  made.issuer = "bridge-1";
  made.service = std::move(service);
  made.member = std::move(member);
  made.writable = writable;
  return made;
}

std::string text(std::string_view view) { return std::string(view); }

// Every refusal comes before a worker starts, in the admission's order.
TEST(WebAssistant, RefusalsInOrder) {
  const std::string member(network::suite::member_names.front());
  const auto band = claims("setlist", std::nullopt, false);
  Assistant assistant;
  // The band link has the right service, so its rows get past the first check and fail on the
  // path's own demand; the last row fails only on its body.
  const struct {
    Claims claims;
    std::string path;
    Value body;
    std::string message;
  } cases[] = {
      {claims("mix", member, true), "mirl/open", Value::object(), text(app::message::assistant_link_of_other_app)},
      {claims("setlist", member, false), "mirl/open", Value::object(), text(app::message::assistant_link_of_other_app)},
      {band, "mirl/help-prepare", Value::object(), text(app::message::help_needs_personal_link)},
      {band, "mirl/evening", Value::object(), text(app::message::agenda_needs_writable_link)},
      {band, "mirl/agenda-execute", Value::object(), text(app::message::agenda_needs_writable_link)},
      {band, "mirl/open", Value{{"x", 1}}, text(mirl::web::messages::expects_no_data)},
  };
  for (const auto& c : cases) EXPECT_EQ(assistant.refusal(c.claims, c.path, c.body), c.message) << c.path;

  assistant.online = false;
  EXPECT_EQ(assistant.refusal(band, "mirl/open"), app::message::assistant_needs_online_link);
  // The link is still off here, so the changed message shows that the pause is checked before the
  // link.
  assistant.state->paused = true;
  EXPECT_EQ(assistant.refusal(band, "mirl/open"), app::message::web_assistant_paused);
  EXPECT_EQ(app::web_assistant_request(nullptr, band, std::nullopt, "mirl/open", Value::object(), nullptr).error().message,
            app::message::web_assistant_unavailable);
}

// A mixer app's assistant takes a band member's personal link only; the
// requester's running question holds its slot against a second one.
TEST(WebAssistant, PersonalLinksAndTheRequesterSlot) {
  const std::string member(network::suite::member_names.front());
  Assistant assistant;
  assistant.state = std::make_shared<mirl::web::WebAssistantState>(
      assistant.path.string(), "mix", mirl::web::Store{},
      [] { return core::Result<mirl::web::ServiceAccess>(mirl::web::ServiceAccess{"https://divadi.nl", "tok", "B"}); });
  EXPECT_EQ(assistant.refusal(claims("mix", "Niemand", true), "mirl/open"), app::message::assistant_link_of_other_app);
  EXPECT_EQ(assistant.refusal(claims("mix", member, false), "mirl/agenda-prepare"),
            app::message::agenda_needs_writable_link);
  const auto personal = claims("mix", member, true);
  // The slot stays in a local variable so that it is still held during the second question. Its
  // key is hashed from the same issuer and id that the claims below carry.
  auto slot = mirl::web::admit_web_request(assistant.state, mirl::web::web_hash(personal.issuer, personal.id),
                                           "mirl/turn", Value{{"message", "hoi"}});
  ASSERT_TRUE(slot);
  EXPECT_EQ(assistant.refusal(personal, "mirl/turn", Value{{"message", "nog een"}}),
            "Mirl is nog bezig met je vorige vraag.");
}

}  // namespace
