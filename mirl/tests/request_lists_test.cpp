/*
 * Checks the two lists that decide by method and path whether a request may go to the service, one
 * for the desktop and one for the browser. Both match the whole path and the exact case of the
 * method, and take conversation ids as hyphenated UUIDs. Their rows differ on purpose: what the
 * desktop may ask is partly closed to the browser.
 */
#include "mirl/web/request_lists.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
// The same id in capitals; ids are accepted in either case, unlike methods and fixed path parts.
const std::string upper_id = "0F8FAD5B-D9CB-469F-A165-70867728950E";

struct Case {
  std::string method;
  std::string path;
  bool allowed;
};

TEST(MirlRequestLists, DesktopList) {
  // The empty path is the service root and takes GET but not POST. A missing leading slash or an
  // extra trailing one is enough for a refusal. Dropping the first digit with substr(1) leaves a
  // malformed id.
  const Case cases[] = {
      {"GET", "", true},
      {"POST", "", false},
      {"GET", "/usage", true},
      {"GET", "/usage/", false},
      {"POST", "/memory", true},
      {"PUT", "/memory", false},
      {"GET", "conversations", false},
      {"GET", "/conversations", true},
      {"POST", "/evening", true},
      {"POST", "/diagnostics", true},
      {"GET", "/diagnostics", false},
      {"PATCH", "/memory/" + upper_id, true},
      {"PATCH", "/memory/" + id.substr(1), false},
      {"DELETE", "/conversations/" + id, true},
      {"POST", "/conversations/" + id + "/evening", true},
      {"POST", "/conversations/" + id + "/help/prepare", true},
      {"POST", "/conversations/" + id + "/agenda/execute", true},
      {"POST", "/conversations/" + id + "/agenda/execute/", false},
      {"get", "/usage", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mirl::web::is_desktop_request(c.method, c.path), c.allowed) << c.method << " " << c.path;
}

TEST(MirlRequestLists, BrowserList) {
  // The browser may create a conversation but not list them, while the desktop may list them;
  // usage and memory are refused here too. Ids in braces or without hyphens fail, as does a help
  // path that names no step.
  const Case cases[] = {
      {"GET", "", true},
      {"POST", "", false},
      {"GET", "/conversations", false},
      {"POST", "/conversations", true},
      {"DELETE", "/conversations", false},
      {"POST", "/conversations/", false},
      {"GET", "/conversations/" + upper_id, true},
      {"DELETE", "/conversations/" + id, true},
      {"GET", "/conversations/" + id.substr(1), false},
      {"GET", "/conversations/{" + id + "}", false},
      {"GET", "/conversations/0f8fad5bd9cb469fa16570867728950e", false},
      {"delete", "/conversations/" + id, false},
      {"Get", "", false},
      {"PATCH", "/conversations/" + id, false},
      {"POST", "/conversations/" + id + "/evening", true},
      {"POST", "/conversations/" + id + "/help/prepare", true},
      {"POST", "/conversations/" + id + "/help/execute", true},
      {"POST", "/conversations/" + id + "/agenda/prepare", true},
      {"POST", "/conversations/" + id + "/agenda/execute", true},
      {"POST", "/conversations/" + id + "/help/prepare/", false},
      {"POST", "/conversations/" + id + "/help/Prepare", false},
      {"POST", "/conversations/" + id + "/help", false},
      {"POST", "/x/conversations", false},
      {"GET", "/usage", false},
      {"POST", "/memory", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mirl::web::is_browser_request(c.method, c.path), c.allowed) << c.method << " " << c.path;
}

}  // namespace
