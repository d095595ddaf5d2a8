#include "platform/ipc/routes.hpp"

#include <gtest/gtest.h>

namespace {

using platform::ipc::Answer;
using platform::ipc::Invocation;
using platform::ipc::RequestView;

const std::string token(64, '7');
const std::string bearer = "Bearer " + token;

// Requests that are answered without reaching the command table, and with
// which status.
TEST(IpcRoutes, RefusalsNeverReachTheTable) {
  struct Case {
    RequestView request;
    unsigned status;
  };
  const Case cases[] = {
      {{true, "/invoke/show_api", "", "{}"}, 401},
      {{true, "/invoke/show_api", "Bearer nope", "{}"}, 401},
      {{false, "/invoke/show_api", bearer, ""}, 405},
      {{true, "/", bearer, ""}, 404},
      {{false, "/", "", ""}, 404},
      {{true, "/invoke", bearer, ""}, 404},
      {{true, "/invoke/show_api", bearer, "{"}, 400},
      {{true, "/invoke/show_api", bearer, "{} {}"}, 400},
  };
  for (const auto& c : cases) {
    auto routed = platform::ipc::route(c.request, token);
    const auto* answer = std::get_if<Answer>(&routed);
    ASSERT_NE(answer, nullptr) << c.request.target;
    EXPECT_EQ(answer->status, c.status) << c.request.target << " " << c.request.body;
    EXPECT_TRUE(answer->body.starts_with(R"({"err":")")) << answer->body;
  }
}

// An admitted call carries the name after /invoke/ as it is and its JSON
// arguments; an empty body is a call without arguments.
TEST(IpcRoutes, AdmittedCallsNameTheirCommand) {
  auto routed = platform::ipc::route({true, "/invoke/show_api", bearer, R"({"path":"state"})"}, token);
  auto* call = std::get_if<Invocation>(&routed);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->command, "show_api");
  EXPECT_EQ(call->args, core::json::Value({{"path", "state"}}));

  routed = platform::ipc::route({true, "/invoke/Show_Api ", bearer, ""}, token);
  call = std::get_if<Invocation>(&routed);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->command, "Show_Api ");
  EXPECT_EQ(call->args, core::json::Value::object());
}

// A reply becomes {"ok": value} with the reply's text as it came, or
// {"err": message}, both with status 200.
TEST(IpcRoutes, RepliesAreWrapped) {
  const auto ok = platform::ipc::reply_answer(platform::ReplyText{R"({"b":[1.5,"\u00e9"],"a":1})"});
  EXPECT_EQ(ok.status, 200u);
  EXPECT_EQ(ok.body, R"({"ok":{"b":[1.5,"\u00e9"],"a":1}})");
  const auto err = platform::ipc::reply_answer(core::fail("Niet gelukt"));
  EXPECT_EQ(err.status, 200u);
  EXPECT_EQ(err.body, R"({"err":"Niet gelukt"})");
}

}  // namespace

// Any GET outside /invoke/ asks for a file by its exact target; other
// methods there stay 404.
TEST(IpcRoutes, GetsAskForFiles) {
  for (const std::string_view target : {"/", "/app.js", "/index.html?x=1", "/invoke"}) {
    auto routed = platform::ipc::route({false, target, "", "", true}, token);
    const auto* file = std::get_if<platform::ipc::FileRequest>(&routed);
    ASSERT_NE(file, nullptr) << target;
    EXPECT_EQ(file->path, target);
  }
  auto routed = platform::ipc::route({true, "/app.js", bearer, "", false}, token);
  ASSERT_NE(std::get_if<Answer>(&routed), nullptr);
  EXPECT_EQ(std::get<Answer>(routed).status, 404u);
}
