/*
 * Maps the access records to and from JSON through one constant table per record, so reading,
 * writing and field lookup share the same list of members. Payload text goes through
 * `parse_record`, while the signed envelopes arrive as parsed values and go through
 * `signed_from_json`. The writers use the same tables, and `signed_message` joins texts into the
 * bytes a signature is made over. No signature is verified here.
 */
#include "browser-bridge/server/records.hpp"

#include "browser-bridge/constants.hpp"
#include "core/json/record_table.hpp"
#include "core/text/base64.hpp"

namespace browser_bridge::server {
namespace {

namespace json = core::json;
using json::Missing;
using json::Unknown;

// The order of the entries is the order of writing, so moving one changes the bytes of newly
// written payloads. `member` is the one entry marked as allowed to be absent; it then keeps its
// default, an empty optional.
constexpr auto claims_table = json::record_table<Claims>(
    "Claims", Unknown::refuse, 11, json::member("version", &Claims::version), json::member("id", &Claims::id),
    json::member("browser", &Claims::browser), json::member("public_key", &Claims::public_key),
    json::member("service", &Claims::service), json::member("member", &Claims::member, Missing::keep_default),
    json::member("writable", &Claims::writable), json::member("namespace", &Claims::namespace_),
    json::member("issuer", &Claims::issuer), json::member("issued", &Claims::issued),
    json::member("expires", &Claims::expires));

// `member` lacks the `keep_default` mark it has in `claims_table`, and its field is a plain
// string.
constexpr auto local_claims_table = json::record_table<LocalClaims>(
    "LocalClaims", Unknown::refuse, 10, json::member("version", &LocalClaims::version),
    json::member("id", &LocalClaims::id), json::member("browser", &LocalClaims::browser),
    json::member("service", &LocalClaims::service), json::member("member", &LocalClaims::member),
    json::member("writable", &LocalClaims::writable), json::member("namespace", &LocalClaims::namespace_),
    json::member("issuer", &LocalClaims::issuer), json::member("issued", &LocalClaims::issued),
    json::member("expires", &LocalClaims::expires));

// One table serves `Grant` and `LocalAccess` alike. Its order also fixes the indexes
// `signed_field_index` returns, so a reordering shifts them.
constexpr auto signed_table = json::record_table<Signed>(
    "LocalAccess", Unknown::refuse, 4, json::member("payload", &Signed::payload),
    json::member("signature", &Signed::signature), json::member("certificate", &Signed::certificate),
    json::member("intermediate", &Signed::intermediate));

template <class R, class Table>
json::Read<R> parse_record(const Table& table, std::string_view text) {
  // The callers limit payloads far below this; it only bounds a stored file.
  CORE_TRY(const auto document, json::read_document(text, max_store_bytes));
  return json::read_record(table, document.value, &document.notes);
}

template <class R>
json::Read<R> signed_from_json(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(auto both, json::read_record(signed_table, value, notes));
  R out;
  // The table fills a plain `Signed`. `Grant` and `LocalAccess` add no fields, so assigning the
  // base part sets the whole record.
  static_cast<Signed&>(out) = std::move(both);
  return out;
}

}  // namespace

json::Read<Claims> parse_claims(std::string_view payload) { return parse_record<Claims>(claims_table, payload); }

json::Read<LocalClaims> parse_local_claims(std::string_view payload) {
  return parse_record<LocalClaims>(local_claims_table, payload);
}

std::string claims_text(const Claims& claims) {
  std::string out;
  out.reserve(128);
  json::append_record_text(claims_table, out, claims);
  return out;
}

std::string local_claims_text(const LocalClaims& claims) {
  std::string out;
  out.reserve(128);
  json::append_record_text(local_claims_table, out, claims);
  return out;
}

json::Read<std::size_t> signed_field_index(std::string_view name) {
  static constexpr json::RecordShape shape = signed_table.shape();
  return json::member_index(shape, name);
}

json::Read<LocalAccess> local_access_from_json(const json::Value& value, const json::Annotations* notes) {
  return signed_from_json<LocalAccess>(value, notes);
}

json::Read<Grant> grant_from_json(const json::Value& value, const json::Annotations* notes) {
  return signed_from_json<Grant>(value, notes);
}

void write_local_access(const Signed& ticket, std::string& out) { json::append_record_text(signed_table, out, ticket); }

std::string local_access_to_json(const LocalAccess& ticket) {
  std::string out;
  out.reserve(128);
  write_local_access(ticket, out);
  return core::text::base64_encode(out, core::text::Base64::url);
}

json::Value grant_to_json(const Grant& grant) {
  return json::record_to_value(signed_table, static_cast<const Signed&>(grant));
}

// Tag `t` with parts `a` and `bc` gives t, NUL, a, NUL, b, c: six bytes, with no NUL at the end.
// The separators keep the parts `ab`, `c` distinct from `a`, `bc`, as long as no part holds a NUL
// itself. An empty part still adds its NUL.
std::string signed_message(std::string_view tag, std::initializer_list<std::string_view> parts) {
  std::string out(tag);
  for (const auto part : parts) {
    out.push_back('\0');
    out.append(part);
  }
  return out;
}

}  // namespace browser_bridge::server
