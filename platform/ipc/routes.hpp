#pragma once
// What the IPC stand-in answers, as pure functions of the request.
//
//   POST /invoke/<command>  with "Authorization: Bearer <token>" and a JSON
//                           body of the command's named arguments
//   -> 200 {"ok": reply} or 200 {"err": "<user message>"}; when an argument
//      is the channel marker, an event stream instead (event_stream.hpp)
//   a wrong or missing token -> 401, and the command is not called
//   a declared body past the limit -> 413
//   (both decided on the headers, before the body is read)
//
//   GET <path>              the front end's file at that path (any other
//                           target), with the page's content security policy
//
// Every other request answers 404.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "core/json/value.hpp"
#include "platform/call.hpp"

namespace platform::ipc {

// What the request line and headers say. The views may not be stored.
struct RequestHead {
  bool is_post = false;
  bool is_get = false;
  std::string_view target;
  std::string_view authorization;  // the header's value; empty when absent
  bool body_too_large = false;     // the declared length is past the limit
};

// A finished answer: HTTP status and the body's JSON text, in pieces.
struct Answer {
  unsigned status = 200;
  ReplyText body;
};

// A command to hand to the command table.
struct Invocation {
  std::string command;
  core::json::Value args;
};

// A file of the front end to look up.
struct FileRequest {
  std::string path;
};

// An admitted command whose arguments are in the body, still to be read.
struct CommandRequest {
  std::string command;
};

// What a request comes to in the end.
using Routed = std::variant<Answer, Invocation, FileRequest>;

// What the headers alone decide.
[[nodiscard]] std::variant<Answer, FileRequest, CommandRequest> route_head(const RequestHead& request,
                                                                           std::string_view token);

// The admitted command with the arguments its body holds, or the refusal; a
// body of more than `max_bytes` bytes is refused unread.
[[nodiscard]] std::variant<Answer, Invocation> read_arguments(CommandRequest request, std::string_view body,
                                                              std::size_t max_bytes);

// The 200 answer to a command's reply, whose pieces go in unchanged.
[[nodiscard]] Answer reply_answer(Reply reply);

// The answer when the command table does not know the command.
[[nodiscard]] Answer unknown_command(std::string_view command);

// The answer when no file has the requested path.
[[nodiscard]] Answer file_not_found();

// The answer to a body past the size limit.
[[nodiscard]] Answer body_too_large();

}  // namespace platform::ipc
