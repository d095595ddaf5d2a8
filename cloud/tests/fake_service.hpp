/*
 * Lets several devices meet in one process: each ServiceClient passes its requests to the same
 * FakeService, so what one device uploads appears in the manifest the next one reads. A request is
 * logged, offered to the test's override for its route, checked for a known token and only then
 * routed. One mutex is held for the whole answer, and the service has to outlive its clients,
 * which keep a reference.
 */
#pragma once
// The web service in memory, from what the online link relies on: devices
// known by their tokens, one manifest, the band link, snapshots kept under
// their SHA-256 with `If-Match` checked on upload, and an optional agenda.
// Every request is logged; a test can answer a route its own way.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cloud/transport.hpp"
#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/json/value.hpp"

namespace cloud::test {

class FakeService {
 public:
  struct Entry {
    std::string id;
    std::string name;
    // `current` and `previous` are hashes that serve as keys into `blobs`.
    std::optional<std::string> current;
    std::optional<std::string> previous;
  };
  using Override = std::function<std::optional<std::optional<Reply>>(const Request&)>;

  std::mutex mutex;
  std::vector<Request> log;
  std::map<std::string, std::string> device_of_token;  // token -> device id
  std::vector<Entry> entries;
  std::map<std::string, std::string> blobs;   // hash -> bytes
  std::optional<std::string> pairing;         // the stored band link's JSON text
  std::optional<std::string> agenda;          // the agenda document's text
  std::map<std::string, Override> overrides;  // "METHOD route"

  // Entries keep the order of these calls, so `entries[0]` is the device added first.
  void add_device(const std::string& token, const std::string& id, const std::string& name) {
    device_of_token[token] = id;
    entries.push_back({id, name, {}, {}});
  }
  // The requests to `route` ("METHOD route") so far.
  std::vector<Request> requests(const std::string& key) {
    // An override runs with this mutex already held, so it must not call requests().
    std::lock_guard held(mutex);
    std::vector<Request> found;
    for (const auto& r : log)
      if (key_of(r) == key) found.push_back(r);
    return found;
  }

  std::optional<Reply> answer(const Request& request) {
    std::lock_guard held(mutex);
    log.push_back(request);
    const std::string key = key_of(request);
    // Two layers of optional: an empty outer one lets the normal route go on, while an outer one
    // holding an empty Reply means the connection gave no answer. Overrides come before the token
    // check, so they also work for an unknown token.
    if (const auto o = overrides.find(key); o != overrides.end())
      if (auto special = o->second(request)) return *special;
    const auto own = device_of_token.find(request.token);
    if (own == device_of_token.end()) return Reply{401, {}, {}, false};
    if (key == "PUT device") return Reply{200, {}, "{}", false};
    if (key == "GET manifest") return Reply{200, {}, manifest(own->second), false};
    if (key == "GET pairing") return pairing ? ok(R"({"pairing":)" + *pairing + "}") : Reply{404, {}, {}, false};
    if (key == "PUT pairing") {
      // The first band link stays; a later upload gets 409 and changes nothing.
      if (pairing) return Reply{409, {}, {}, false};
      pairing = request.body;
      return ok("{}");
    }
    if (key == "PUT snapshot") return store_snapshot(own->second, request);
    if (key.starts_with("GET snapshots/")) {
      // Only the part after the last slash counts; the device id in the path is not checked.
      const auto hash = key.substr(key.rfind('/') + 1);
      const auto blob = blobs.find(hash);
      return blob == blobs.end() ? Reply{404, {}, {}, false} : ok(blob->second);
    }
    if (key == "GET agenda") return agenda ? ok(*agenda) : Reply{404, {}, {}, false};
    return Reply{400, {}, {}, false};
  }

  // The prefix is 16 characters long, so a GET of ".../api/bandapp/v1/manifest" becomes "GET
  // manifest". The URL must contain that prefix.
  static std::string key_of(const Request& request) {
    const auto base = request.url.find("/api/bandapp/v1/");
    return request.method + " " + request.url.substr(base + 16);
  }
  // Braced values are evaluated from left to right, so the size is read before the body is moved
  // away.
  static Reply ok(std::string body) { return Reply{200, body.size(), std::move(body), false}; }

 private:
  std::string manifest(const std::string& device_id) {
    core::json::Value devices = core::json::Value::array();
    for (const Entry& e : entries) {
      core::json::Value d{{"id", e.id}, {"name", e.name}, {"installation_id", e.id}, {"revoked_at", nullptr}};
      if (e.current) d["current"] = reference(*e.current);
      if (e.previous) d["previous"] = reference(*e.previous);
      devices.push_back(std::move(d));
    }
    return core::json::canonical_text(core::json::Value{
        {"protocol", "divadi-cloud-1"}, {"device_id", device_id}, {"devices", devices}, {"max_bytes", 6291456}});
  }
  core::json::Value reference(const std::string& hash) {
    // The size is taken from the stored bytes at each manifest, so a test that alters a blob also
    // alters the size listed for it.
    return core::json::Value{{"hash", hash}, {"size", blobs[hash].size()}};
  }
  Reply store_snapshot(const std::string& device_id, const Request& request) {
    for (Entry& e : entries) {
      if (e.id != device_id) continue;
      std::string if_match;
      for (const auto& [name, value] : request.headers)
        if (name == "If-Match") if_match = value;
      // A device without a snapshot must send "none", and later the hash of its own current one; a
      // missing header compares as empty text and gets 409.
      if (if_match != e.current.value_or("none")) return Reply{409, {}, {}, false};
      const std::string hash = core::crypto::sha256_hex(request.body);
      blobs[hash] = request.body;
      // The old hash has to move to `previous` before `current` is overwritten.
      e.previous = e.current;
      e.current = hash;
      return ok(R"({"hash":")" + hash + R"("})");
    }
    return Reply{404, {}, {}, false};
  }
};

// One device's view of the service: its requests go to `service`.
class ServiceClient final : public Transport {
 public:
  explicit ServiceClient(FakeService& service) : service_(service) {}
  std::optional<Reply> send(const Request& request, std::size_t body_cap) override {
    auto reply = service_.answer(request);
    if (reply && reply->body.size() > body_cap) reply->body.resize(body_cap);
    return reply;
  }

 private:
  FakeService& service_;
};

}  // namespace cloud::test
