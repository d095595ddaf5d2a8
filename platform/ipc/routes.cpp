/*
 * Decides what a request is answered, without input or output of its own. `route_head` sorts by
 * target, method, token and declared size; an admitted command goes on to `read_arguments`, and
 * its reply comes back through `reply_answer`.
 */
#include "platform/ipc/routes.hpp"

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "platform/ipc/token.hpp"
#include "platform/messages.hpp"

namespace platform::ipc {
namespace {

// The closing slash counts: "/invoke" alone is looked up as a file.
constexpr std::string_view invoke_prefix = "/invoke/";

Answer error_answer(unsigned status, std::string_view message) {
  return {status, reply_text(core::json::Value{{"err", message}})};
}

}  // namespace

std::variant<Answer, FileRequest, CommandRequest> route_head(const RequestHead& request, std::string_view token) {
  if (!request.target.starts_with(invoke_prefix)) {
    if (request.is_get) return FileRequest{std::string(request.target)};
    return file_not_found();
  }
  if (!request.is_post) return error_answer(405, messages::post_only);
  // The token is checked before the size, so a caller without access gets 401 even for a body that
  // is too large.
  if (!bearer_matches(request.authorization, token)) return error_answer(401, messages::no_access);
  if (request.body_too_large) return body_too_large();
  // "/invoke/save" gives the command "save"; "/invoke/" gives an empty name, left to the command
  // table to refuse.
  return CommandRequest{std::string(request.target.substr(invoke_prefix.size()))};
}

std::variant<Answer, Invocation> read_arguments(CommandRequest request, std::string_view body, std::size_t max_bytes) {
  // A call without arguments may come without a body.
  if (body.empty()) return Invocation{std::move(request.command), core::json::Value::object()};
  auto read = core::json::read(body, max_bytes);
  if (!read) return read.error().over_limit ? body_too_large() : error_answer(400, messages::request_not_json);
  return Invocation{std::move(request.command), std::move(read).value()};
}

Answer reply_answer(Reply reply) {
  // A command that fails still answers 200; the "err" key tells the client.
  if (!reply) return error_answer(200, reply.error().message);
  ReplyText body = reply_text(std::string(R"({"ok":)"));
  // Copies the pointers to the pieces, not their text. A reply of [1,2] goes out as {"ok": then
  // [1,2] then }.
  body.pieces.insert(body.pieces.end(), reply->pieces.begin(), reply->pieces.end());
  body.pieces.push_back(std::make_shared<const std::string>("}"));
  return {200, std::move(body)};
}

Answer unknown_command(std::string_view command) { return error_answer(200, messages::unknown_command(command)); }

Answer file_not_found() { return error_answer(404, messages::not_found); }

Answer body_too_large() { return error_answer(413, messages::request_too_large); }

}  // namespace platform::ipc
