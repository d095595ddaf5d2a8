/*
 * Tests check_tool_request, which accepts or refuses a JSON body by its shape and its size. The op
 * decides which members must be there: a tool with an input object for read, small and prepare, a
 * ticket alone for execute. The first test varies the shape with small bodies, the second mostly
 * keeps a valid shape and varies the length.
 */
#include "mirl/local/tool_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirl::local {
namespace {

using core::json::Value;

const std::string ticket(36, 'a');

// Each unit of padding adds one byte to the dump, since x needs no escaping; the size test relies
// on this.
Value read_of(const std::string& tool, std::size_t padding) {
  return Value{{"op", "read"}, {"tool", tool}, {"input", {{"pad", std::string(padding, 'x')}}}};
}

// The four shapes pass; extra, missing or mistyped members fail.
TEST(ToolRequest, OnlyTheFourShapesPass) {
  struct Case {
    Value body;
    bool passes;
  };
  // A ticket has exactly 36 characters, so 35 and 37 fail. The tool's name is not held against a
  // list here, as x passes.
  const Case cases[] = {
      {{{"op", "read"}, {"tool", "read_agenda"}, {"input", Value::object()}}, true},
      {{{"op", "small"}, {"tool", "sync_now"}, {"input", Value::object()}}, true},
      {{{"op", "prepare"}, {"tool", "x"}, {"input", {{"a", 1}}}}, true},
      {{{"op", "execute"}, {"ticket", ticket}}, true},
      {{{"op", "read"}, {"tool", "read_agenda"}, {"input", Value::object()}, {"approve", true}}, false},
      {{{"op", "read"}, {"tool", "read_agenda"}, {"input", Value::object()}, {"ticket", ticket}}, false},
      {{{"op", "read"}, {"tool", "read_agenda"}, {"input", Value()}}, false},
      {{{"op", "read"}, {"tool", 5}, {"input", Value::object()}}, false},
      {{{"op", "read"}, {"input", Value::object()}}, false},
      {{{"op", "execute"}, {"ticket", std::string(35, 'a')}}, false},
      {{{"op", "execute"}, {"ticket", std::string(37, 'a')}}, false},
      {{{"op", "execute"}, {"ticket", ticket}, {"tool", "x"}}, false},
      {{{"op", "ping"}}, false},
      {{{"op", "run"}, {"tool", "x"}, {"input", Value::object()}}, false},
      {{{"op", 1}, {"tool", "x"}, {"input", Value::object()}}, false},
      {Value::array({"read"}), false},
      {Value("read"), false},
  };
  for (const auto& c : cases) {
    const auto checked = check_tool_request(c.body);
    EXPECT_EQ(static_cast<bool>(checked), c.passes) << c.body.dump();
    if (!checked) {
      EXPECT_EQ(checked.error().message, "Ongeldige Mirl-functie");
    }
  }
}

// The size bound is 4,096 bytes of compact JSON, 307,200 for the mixer
// app's profile read only.
TEST(ToolRequest, SizeBoundsByTool) {
  // Measures the body with an empty pad, so that 4096 - frame fills it to exactly 4,096 bytes and
  // 4097 - frame to one more.
  const std::size_t frame = read_of("read_setlist", 0).dump().size();
  EXPECT_TRUE(check_tool_request(read_of("read_setlist", 4096 - frame)));
  EXPECT_FALSE(check_tool_request(read_of("read_setlist", 4097 - frame)));
  EXPECT_FALSE(check_tool_request(read_of("read_setlist", 5000)));
  const std::size_t profile = read_of("mixlane_member_profile", 0).dump().size();
  EXPECT_TRUE(check_tool_request(read_of("mixlane_member_profile", 5000)));
  EXPECT_TRUE(check_tool_request(read_of("mixlane_member_profile", 307200 - profile)));
  EXPECT_FALSE(check_tool_request(read_of("mixlane_member_profile", 307201 - profile)));
  // The larger bound hangs on the op as well as the tool: the same body passes as read and fails
  // as prepare.
  Value prepare = read_of("mixlane_member_profile", 5000);
  prepare["op"] = "prepare";
  EXPECT_FALSE(check_tool_request(prepare));
}

}  // namespace
}  // namespace mirl::local
