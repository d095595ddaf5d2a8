/*
 * Turns reply bytes into typed records and builds the requests that ask for them. A reply first
 * passes `read_response`, which maps its status and size to a body or a message; the body is then
 * parsed as JSON and read member by member through a record shape. Parsing checks structure and
 * types, while rules on the values, such as the form of a hash, are left to the caller. The
 * parser's notes travel with the value into the nested readers.
 */
#include "cloud/records.hpp"

#include <array>

#include "cloud/constants.hpp"
#include "cloud/messages.hpp"
#include "core/json/record.hpp"

namespace cloud {
namespace {

using core::fail;
using core::json::Annotations;
using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Unknown;
using core::json::Value;

// The order counts: the readers below fetch members by their index in these arrays, so `hash` is 0
// and `size` is 1. Reordering names without changing those indexes mixes up fields.
constexpr std::array<std::string_view, 2> snapshot_names{"hash", "size"};
constexpr RecordShape snapshot_shape{"Snapshot", snapshot_names, Unknown::skip};
constexpr std::array<std::string_view, 4> device_names{"id", "name", "current", "previous"};
constexpr RecordShape device_shape{"Device", device_names, Unknown::skip, 2};
constexpr std::array<std::string_view, 4> manifest_names{"protocol", "device_id", "devices", "max_bytes"};
constexpr RecordShape manifest_shape{"Manifest", manifest_names, Unknown::skip};
constexpr std::array<std::string_view, 1> envelope_names{"pairing"};
constexpr RecordShape envelope_shape{"Envelope", envelope_names, Unknown::skip, 0};

// Accepts any text as hash and any unsigned size; `check_manifest` later enforces the 64 digits
// and the size limit.
Read<Snapshot> snapshot_from(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, snapshot_shape, notes));
  CORE_TRY(auto hash, r.text(0));
  CORE_TRY(const auto size, r.unsigned_number(1));
  return Snapshot{std::move(hash), size};
}

Read<Device> device_from(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, device_shape, notes));
  CORE_TRY(auto id, r.text(0));
  CORE_TRY(auto name, r.text(1));
  // A device without snapshots is valid, so both references are optional and stay unset when it
  // has none.
  CORE_TRY(auto current, r.optional_nested<Snapshot>(2, snapshot_from));
  CORE_TRY(auto previous, r.optional_nested<Snapshot>(3, snapshot_from));
  return Device{std::move(id), std::move(name), std::move(current), std::move(previous)};
}

Read<Manifest> manifest_from(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, manifest_shape, notes));
  CORE_TRY(auto protocol, r.text(0));
  CORE_TRY(auto device_id, r.text(1));
  // `nested` passes a value and its notes; the lambda adds the element reader and the name
  // "Device" for the list. One unreadable device makes the whole manifest unreadable.
  CORE_TRY(auto devices, r.nested<std::vector<Device>>(2, [](const Value& v, const Annotations* n) {
    return core::json::list_from_value<Device>(v, n, device_from, "Device");
  }));
  CORE_TRY(const auto max_bytes, r.unsigned_number(3));
  return Manifest{std::move(protocol), std::move(device_id), std::move(devices), max_bytes};
}

}  // namespace

std::optional<core::json::Document> parse_json_body(std::string_view bytes) {
  auto document = core::json::read_document(bytes, bytes.size());
  if (!document) return std::nullopt;
  return std::move(document).value();
}

std::optional<Manifest> read_manifest(std::string_view bytes) {
  auto document = parse_json_body(bytes);
  if (!document) return std::nullopt;
  auto manifest = manifest_from(document->value, &document->notes);
  if (!manifest) return std::nullopt;
  return std::move(manifest).value();
}

// The two levels differ: `{"pairing":null}` and `{}` give an outer value holding none, whereas
// `[1` or a malformed link gives the outer none, which the caller reports as an invalid link.
std::optional<std::optional<Pairing>> read_envelope(std::string_view bytes) {
  auto document = parse_json_body(bytes);
  // A bare scalar such as `3` is refused here, before the record reader sees it.
  if (!document || !(document->value.is_object() || document->value.is_array())) return std::nullopt;
  auto r = RecordReader::open(document->value, envelope_shape, &document->notes);
  if (!r) return std::nullopt;
  const Value* pairing = r->member(0);
  if (pairing == nullptr || pairing->is_null()) return std::optional<Pairing>();
  auto link = pairing_from_value(*pairing, &document->notes);
  if (!link) return std::nullopt;
  return std::optional<Pairing>(std::move(*link));
}

// Takes the reply by value so that the body can be moved out instead of copied.
core::Result<std::string> read_response(Reply reply, std::size_t limit) {
  const long status = reply.status;
  if (status >= 200 && status <= 299) {
    // A declared length over the limit is refused even when few bytes arrived.
    if (reply.declared_length && *reply.declared_length > limit) return fail(std::string(messages::too_large));
    // Needed as well, since a length may not be declared. Callers request `limit` + 1 bytes: with
    // a limit of 100, a 100-byte body passes and a 101-byte one is refused.
    if (reply.body.size() > limit) return fail(std::string(messages::too_large));
    // Tested after the sizes, so a reply that is both too large and broken is reported as too
    // large.
    if (reply.broken) return fail(std::string(messages::download_broken));
    return std::move(reply.body);
  }
  if (status == 401 || status == 403)
    return fail(std::string(messages::token_refused_before) + std::string(service_host) +
                std::string(messages::token_refused_after));
  if (status == 404) return fail(std::string(messages::snapshot_renewed));
  if (status == 409) return fail(std::string(messages::concurrent_change));
  return fail(std::string(messages::service_unavailable));
}

// The route is appended as it stands, so `base_path` has to supply any separator. An unset origin
// leaves a URL without a host instead of raising an error here.
Request service_request(std::string method, const Config& settings, std::string_view route) {
  return Request{std::move(method),
                 settings.origin.value_or("") + std::string(base_path) + std::string(route),
                 settings.token.value_or(""),
                 {},
                 {}};
}

// Built on `service_request`, so origin, path and token follow the same rules as a GET.
Request json_put(const Config& settings, std::string_view route, std::string body) {
  Request request = service_request("PUT", settings, route);
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = std::move(body);
  return request;
}

}  // namespace cloud
