#pragma once
// The web service's records as the online link reads them, and the one
// reader of its replies. Records accept their members in any order or as an
// array of their values in field order, and refuse a repeated or missing
// required member; unknown members are skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/config.hpp"
#include "cloud/transport.hpp"
#include "core/json/reader.hpp"
#include "core/result.hpp"

namespace cloud {

struct Snapshot {
  std::string hash;
  std::uint64_t size = 0;
};

struct Device {
  std::string id;
  std::string name;
  std::optional<Snapshot> current;
  std::optional<Snapshot> previous;
};

struct Manifest {
  std::string protocol;
  std::string device_id;
  std::vector<Device> devices;
  std::uint64_t max_bytes = 0;
};

// Exactly one JSON value with only blank, tab, line feed and carriage return
// after it; none otherwise.
[[nodiscard]] std::optional<core::json::Document> parse_json_body(std::string_view bytes);

[[nodiscard]] std::optional<Manifest> read_manifest(std::string_view bytes);

// The reply of GET `pairing`: its band link, none when it holds none; the
// outer none when the reply is no such record.
[[nodiscard]] std::optional<std::optional<Pairing>> read_envelope(std::string_view bytes);

// The body of a 2xx reply of at most `limit` bytes, or the message that its
// status, its size or its breaking off gives.
[[nodiscard]] core::Result<std::string> read_response(Reply reply, std::size_t limit);

// A request to `route` below the service's base path on `settings`' origin,
// with the settings' token (absent values count as empty text).
[[nodiscard]] Request service_request(std::string method, const Config& settings, std::string_view route);
// A PUT of `body` as JSON.
[[nodiscard]] Request json_put(const Config& settings, std::string_view route, std::string body);

}  // namespace cloud
