/*
 * Sends the assistant's JSON requests and turns each outcome into a value or an error object.
 * post_json checks the request list, the origin and the method before anything is sent, then lets
 * send_capped collect the status and a limited body. What comes back is judged in a fixed order:
 * no answer, a status outside 200 to 299, a broken body, an oversized one, unreadable JSON.
 * read_response builds the error object for the bad statuses, so that the service's own message
 * can reach the user.
 */
#include "mirl/web/service_client.hpp"

#include <algorithm>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/maker_origin.hpp"
#include "mirl/web/constants.hpp"
#include "mirl/web/messages.hpp"
#include "mirl/web/request_lists.hpp"
#include "network/gateway/http_client.hpp"

namespace mirl::web {
namespace {

using core::json::Value;

// RFC 9110's token characters.
bool is_method_token(std::string_view method) {
  constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !method.empty() && std::all_of(method.begin(), method.end(), [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           extra.find(c) != std::string_view::npos;
  });
}

// What came back of one request; none when no answer came at all.
struct Reply {
  long status = 0;
  std::string body;  // at most answer_limit + 1 bytes
  // Set when the head arrived but the body did not end well; the status and the bytes read so far
  // stay usable.
  bool broken = false;
};

// An answer that broke off after its head is told apart from one that
// never came; the body is taken piece by piece, so that reading stops one
// byte past the limit.
std::optional<Reply> send_capped(const network::https::Client& client, network::https::Request request) {
  Reply reply;
  bool answered = false;
  request.on_head = [&](const network::https::Response& head) {
    answered = true;
    reply.status = head.status;
    return true;
  };
  request.on_body = [&](long, std::string_view piece) {
    // The room left is answer_limit + 1 minus what is held, and the min keeps that unsigned
    // subtraction from wrapping. With answer_limit bytes held, one more byte is taken, which marks
    // the answer as too large and makes the next line stop the reading.
    reply.body.append(piece.substr(0, answer_limit + 1 - std::min(answer_limit + 1, reply.body.size())));
    return reply.body.size() <= answer_limit;
  };
  const auto response = client.send(request);
  if (response) {
    reply.status = response->status;
    return reply;
  }
  // on_body is the handler here that asks for a stop, so the reply goes back with its one byte too
  // many and the caller can see from the size what happened.
  if (response.error().kind == network::https::ErrorKind::stopped) return reply;
  if (!answered) return std::nullopt;
  reply.broken = true;
  return reply;
}

}  // namespace

Value error_object(std::string_view message) { return Value{{"error", std::string(message)}}; }

core::Result<network::https::Client> service_client(std::string_view base_address, bool turn) {
  // The exact comparison comes before a client exists, so post_json cannot send the bearer token
  // to another origin.
  if (base_address != core::maker_origin)
    return core::fail(std::string(messages::only_talks_to) + std::string(core::maker_host));
  network::https::ClientSettings settings;
  settings.timeouts.connect = std::chrono::seconds(10);
  settings.timeouts.total = std::chrono::seconds(turn ? 200 : 30);
  settings.default_headers.push_back({"User-Agent", std::string(user_agent)});
  return network::https::Client(network::gateway::http_client(std::move(settings), turn, false));
}

Value read_response(long status, std::string_view body) {
  // A body cut at the limit usually no longer parses; it then counts as an empty object and the
  // status chooses the message.
  auto parsed = core::json::read(body.substr(0, answer_limit), answer_limit);
  Value object = parsed && parsed->is_object() ? std::move(*parsed) : Value::object();
  std::string message;
  // A text `error` from the service wins. Without one the status decides: 503 gives "Mirl gaf een
  // fout (HTTP 503)".
  if (const auto* text = core::json::text_member(object, "error")) message = *text;
  else if (status == 401)
    message = std::string(messages::device_code_expired_before) + std::string(contact_name) +
              std::string(messages::device_code_expired_after);
  else if (status == 404) message = messages::conversation_not_found;
  else message = std::string(messages::service_error_before) + std::to_string(status) + ")";
  // The text had to be copied into `message` first, since this assignment replaces the member that
  // `text` points into.
  object["error"] = std::move(message);
  object["status"] = static_cast<std::int64_t>(status);
  return object;
}

ServiceAnswer post_json(std::string_view base_address, std::string_view token, std::string_view method,
                        std::string_view path, const std::optional<Value>& body,
                        std::optional<std::string_view> requester_key) {
  if (!requester_key && !is_desktop_request(method, path))
    return core::unexpected(error_object(messages::desktop_request_refused));
  auto client = service_client(base_address, false);
  if (!client) return core::unexpected(error_object(client.error().message));
  // A token holds no spaces or line breaks, so the method cannot spill into the rest of the
  // request line. With a requester key this is the first test of the method here.
  if (!is_method_token(method)) return core::unexpected(error_object(messages::invalid_method));

  network::https::Request request;
  request.method = std::string(method);
  request.url = std::string(base_address) + std::string(base_path) + std::string(path);
  request.headers.push_back({"Authorization", "Bearer " + std::string(token)});
  request.headers.push_back({"Accept", "application/json"});
  if (requester_key) request.headers.push_back({std::string(requester_header), std::string(*requester_key)});
  if (body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = core::json::canonical_text(*body);
  }
  const auto reply = send_capped(*client, std::move(request));
  if (!reply) return core::unexpected(error_object(messages::unreachable));
  // The status is judged before the break and the size, so a 404 with a cut-off body is still
  // reported as a 404 and not as an interrupted answer.
  if (reply->status < 200 || reply->status > 299) return core::unexpected(read_response(reply->status, reply->body));
  if (reply->broken) return core::unexpected(error_object(messages::answer_interrupted));
  if (reply->body.size() > answer_limit) return core::unexpected(error_object(messages::answer_too_large));
  auto value = core::json::read(reply->body, answer_limit);
  if (!value) return core::unexpected(error_object(messages::answer_unreadable));
  return std::move(*value);
}

}  // namespace mirl::web
