#include "platform/ipc/routes.hpp"

#include <gtest/gtest.h>

namespace {

using platform::ipc::Answer;
using platform::ipc::CommandRequest;
using platform::ipc::Invocation;
using platform::ipc::RequestHead;

const std::string token(64, '7');
const std::string bearer = "Bearer " + token;
// Room for every body of these tests.
constexpr std::size_t body_bytes = 1024;

// Requests that the headers alone refuse, and with which status.
TEST(IpcRoutes, RefusalsNeverReachTheTable) {
  struct Case {
    RequestHead request;
    unsigned status;
  };
  const Case cases[] = {
      {{true, false, "/invoke/show_api", ""}, 401},
      {{true, false, "/invoke/show_api", "Bearer nope"}, 401},
      {{true, false, "/invoke/show_api", "", true}, 401},
      {{true, false, "/invoke/show_api", bearer, true}, 413},
      {{false, true, "/invoke/show_api", bearer}, 405},
      {{true, false, "/", bearer}, 404},
      {{false, false, "/", ""}, 404},
      {{true, false, "/invoke", bearer}, 404},
  };
  for (const auto& c : cases) {
    auto routed = platform::ipc::route_head(c.request, token);
    const auto* answer = std::get_if<Answer>(&routed);
    ASSERT_NE(answer, nullptr) << c.request.target;
    EXPECT_EQ(answer->status, c.status) << c.request.target << " " << c.request.authorization;
    EXPECT_TRUE(answer->body.text().starts_with(R"({"err":")")) << answer->body.text();
  }
}

// An admitted call carries the name after /invoke/ as it is; its body holds
// JSON arguments, and an empty body is a call without arguments.
TEST(IpcRoutes, AdmittedCallsNameTheirCommand) {
  auto routed = platform::ipc::route_head({true, false, "/invoke/Show_Api ", bearer}, token);
  auto* command = std::get_if<CommandRequest>(&routed);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->command, "Show_Api ");

  auto read = platform::ipc::read_arguments({"show_api"}, R"({"path":"state"})", body_bytes);
  auto* call = std::get_if<Invocation>(&read);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->command, "show_api");
  EXPECT_EQ(call->args, core::json::Value({{"path", "state"}}));

  read = platform::ipc::read_arguments({"show_api"}, "", body_bytes);
  call = std::get_if<Invocation>(&read);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->args, core::json::Value::object());

  for (const std::string_view body : {"{", "{} {}"}) {
    read = platform::ipc::read_arguments({"show_api"}, body, body_bytes);
    ASSERT_NE(std::get_if<Answer>(&read), nullptr) << body;
    EXPECT_EQ(std::get<Answer>(read).status, 400u);
  }
  // A body past the limit is refused as too large, unread.
  read = platform::ipc::read_arguments({"show_api"}, R"({"path":"state"})", 15);
  ASSERT_NE(std::get_if<Answer>(&read), nullptr);
  EXPECT_EQ(std::get<Answer>(read).status, 413u);
}

// A reply becomes {"ok": value} with the reply's pieces as they came, or
// {"err": message}, both with status 200.
TEST(IpcRoutes, RepliesAreWrapped) {
  platform::ReplyText reply;
  for (const char* piece : {R"({"b":[1.5,)", R"("\u00e9"],)", R"("a":1})"})
    reply.pieces.push_back(std::make_shared<const std::string>(piece));
  const auto ok = platform::ipc::reply_answer(reply);
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(ok.body.text(), R"({"ok":{"b":[1.5,"\u00e9"],"a":1}})");
  EXPECT_EQ(ok.body.pieces[2], reply.pieces[1]) << "shared, not copied";
  const auto err = platform::ipc::reply_answer(core::fail("Niet gelukt"));
  EXPECT_EQ(err.status, 200u);
  EXPECT_EQ(err.body.text(), R"({"err":"Niet gelukt"})");
}

}  // namespace

// Any GET outside /invoke/ asks for a file by its exact target; other
// methods there stay 404.
TEST(IpcRoutes, GetsAskForFiles) {
  for (const std::string_view target : {"/", "/app.js", "/index.html?x=1", "/invoke"}) {
    auto routed = platform::ipc::route_head({false, true, target, ""}, token);
    const auto* file = std::get_if<platform::ipc::FileRequest>(&routed);
    ASSERT_NE(file, nullptr) << target;
    EXPECT_EQ(file->path, target);
  }
  auto routed = platform::ipc::route_head({true, false, "/app.js", bearer}, token);
  ASSERT_NE(std::get_if<Answer>(&routed), nullptr);
  EXPECT_EQ(std::get<Answer>(routed).status, 404u);
}
