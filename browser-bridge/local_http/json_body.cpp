/*
 * Turns the content type and body of a local API request into a typed record or a ready error
 * reply. A caller tests the media type, parses the text with read_json_body and passes the
 * document to read_admission, which keeps the parser's notes at hand to see repeated names. Text
 * that does not parse gives 400, a wrong shape 422.
 */
#include "browser-bridge/local_http/json_body.hpp"

#include "browser-bridge/local_http/guard.hpp"
#include "core/text/ascii.hpp"
#include "core/text/unicode.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;

Response mismatch(std::string_view what) {
  return plain_reply(422, std::string(body_mismatch_text) + ": " + std::string(what));
}

}  // namespace

bool json_content_type(const Headers& headers) {
  const auto found = headers.find(http::field::content_type);
  if (found == headers.end()) return false;
  const std::string_view value = found->value();
  if (!visible_header_text(value)) return false;
  // Without a ';' find gives npos and substr keeps the whole value; "application/json;
  // charset=utf-8" is cut to "application/json".
  const auto media = core::text::unicode::trim_white_space(value.substr(0, value.find(';')));
  const auto slash = media.find('/');
  if (slash == std::string_view::npos) return false;
  const auto subtype = media.substr(slash + 1);
  // The length test keeps the start position from wrapping below zero for short subtypes such as
  // "json"; "problem+json" yields the suffix "+json".
  const auto suffix = subtype.size() >= 5 ? subtype.substr(subtype.size() - 5) : std::string_view{};
  return core::text::ascii::equal_ignoring_case(media.substr(0, slash), "application") &&
         (core::text::ascii::equal_ignoring_case(subtype, "json") ||
          core::text::ascii::equal_ignoring_case(suffix, "+json"));
}

core::Expected<core::json::Document, Response> read_json_body(std::string_view body) {
  auto document = core::json::read_document(body, body.size());
  if (!document) return core::unexpected(plain_reply(400, std::string(json_unread_text) + ": " + document.error().describe()));
  return std::move(document).value();
}

core::Expected<server::LocalAccess, Response> read_admission(const core::json::Document& document) {
  const auto& value = document.value;
  if (!value.is_object()) return core::unexpected(mismatch("expected an object"));
  // Repeats are tested before unknown and missing names, so a body with two tickets and a stray
  // field is answered as a duplicate.
  if (const auto twice = document.notes.duplicate_in(value))
    return core::unexpected(mismatch("duplicate field `" + twice->key + "`"));
  for (const auto& [name, member] : value.items())
    if (name != "ticket") return core::unexpected(mismatch("unknown field `" + name + "`"));
  if (!value.contains("ticket")) return core::unexpected(mismatch("missing field `ticket`"));
  auto ticket = server::local_access_from_json(value.at("ticket"), &document.notes);
  if (!ticket) return core::unexpected(mismatch(ticket.error().describe()));
  return std::move(ticket).value();
}

}  // namespace browser_bridge::local_http
