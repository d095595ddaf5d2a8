/*
 * Keeps a cache of what responders say about one service type and turns changes in it into browse
 * events. PTR records create and remove instances, while SRV, TXT and address records fill three
 * further maps with expiry times of their own. An instance is resolved by joining these maps on
 * lower-case names, and the result is compared with the one last told. Both `on_datagram` and
 * `expire` change the maps first and report afterwards, so the caller has to run `expire`
 * regularly for silent services to go away.
 */
#include "platform/mdns/service_browse.hpp"

#include <algorithm>

#include "platform/mdns/txt_entries.hpp"

namespace platform::mdns {
namespace {

constexpr std::uint64_t longest_interval_ms = 60'000;
// Bounds on what a busy or hostile network can make the browse hold; far
// above what a band's network announces.
constexpr std::size_t most_names = 256;

// Touches ASCII letters only, so the bytes of UTF-8 names pass through unchanged.
std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The TTL is widened before it is multiplied: in 32 bits anything above 4,294,967 s would wrap.
std::uint64_t expiry(std::uint64_t now_ms, std::uint32_t ttl) { return now_ms + std::uint64_t{ttl} * 1000; }

}  // namespace

// `type_key_` is built from `type_` after the move, which relies on `type_` being declared first
// in the class.
ServiceBrowse::ServiceBrowse(std::string service_type, std::uint64_t now_ms)
    : type_(std::move(service_type)), type_key_(lower(type_)), next_query_ms_(now_ms) {}

std::vector<std::uint8_t> ServiceBrowse::take_query(std::uint64_t now_ms) {
  std::vector<Question> questions{{type_, type_ptr}};
  for (const auto& [key, instance] : instances_) {
    if (resolution(key, instance)) continue;
    // Without an SRV record the host is unknown, so that is asked for first; with one, only the
    // host's addresses can be lacking. A missing TXT record does not hold up a resolution.
    const auto srv = services_.find(key);
    if (srv == services_.end()) {
      questions.push_back({instance.name, type_srv});
      continue;
    }
    questions.push_back({srv->second.data.target, type_a});
    questions.push_back({srv->second.data.target, type_aaaa});
  }
  // The current interval is used before it doubles: queries taken on time from 0 fall at 0, 1, 3,
  // 7, 15, 31 and 63 s, then 60 s apart, as 64 s is cut to the limit.
  next_query_ms_ = now_ms + interval_ms_;
  interval_ms_ = std::min(interval_ms_ * 2, longest_interval_ms);
  return build_query(questions);
}

std::vector<BrowseEvent> ServiceBrowse::on_datagram(std::span<const std::uint8_t> bytes, std::uint64_t now_ms) {
  const auto records = parse_response(bytes);
  if (!records) return {};
  std::vector<BrowseEvent> out;
  // Pointers first, so that the SRV and address records that a responder
  // sends beside them count for the instances they name.
  for (const auto& r : *records)
    if (r.type == type_ptr) read_pointer(r, now_ms, out);
  for (const auto& r : *records)
    if (r.type == type_srv) read_service(r, now_ms);
  for (const auto& r : *records)
    if (r.type == type_txt) read_text(r, now_ms);
  std::set<std::string> flushed;
  for (const auto& r : *records)
    if (r.type == type_a || r.type == type_aaaa) read_address(r, now_ms, flushed);
  // Runs once after all records are in, so a datagram with SRV, TXT and addresses gives one
  // resolved event per instance and not one for each step.
  report_changes(out);
  return out;
}

void ServiceBrowse::read_pointer(const Record& r, std::uint64_t now_ms, std::vector<BrowseEvent>& out) {
  if (lower(r.name) != type_key_) return;
  const auto& name = std::get<std::string>(r.data);
  const auto key = lower(name);
  // The name must have at least one byte before the dot and the type; a bare type or an empty
  // instance label is ignored.
  if (key.size() <= type_key_.size() + 1 || !key.ends_with("." + type_key_)) return;
  const auto known = instances_.find(key);
  if (r.ttl == 0) {
    if (known == instances_.end()) return;
    out.push_back(ServiceRemoved{type_, known->second.name});
    // Only the instance goes. Its SRV and TXT records stay until their own goodbye or expiry, so a
    // PTR that returns soon can resolve at once.
    instances_.erase(known);
    return;
  }
  if (known != instances_.end()) {
    // A repeated PTR just extends the lifetime and causes no event.
    known->second.expires_ms = expiry(now_ms, r.ttl);
    return;
  }
  if (instances_.size() >= most_names) return;
  instances_.emplace(key, Instance{name, expiry(now_ms, r.ttl), {}});
  out.push_back(ServiceFound{type_, name});
}

void ServiceBrowse::read_service(const Record& r, std::uint64_t now_ms) {
  const auto key = lower(r.name);
  if (!key.ends_with("." + type_key_)) return;
  if (r.ttl == 0) {
    services_.erase(key);
    return;
  }
  // At the limit new names are turned away, but those already held are still refreshed.
  if (services_.size() >= most_names && !services_.contains(key)) return;
  services_[key] = Srv{std::get<SrvData>(r.data), expiry(now_ms, r.ttl)};
}

void ServiceBrowse::read_text(const Record& r, std::uint64_t now_ms) {
  const auto key = lower(r.name);
  if (!key.ends_with("." + type_key_)) return;
  if (r.ttl == 0) {
    texts_.erase(key);
    return;
  }
  if (texts_.size() >= most_names && !texts_.contains(key)) return;
  texts_[key] = Txt{std::get<TxtData>(r.data), expiry(now_ms, r.ttl)};
}

void ServiceBrowse::read_address(const Record& r, std::uint64_t now_ms, std::set<std::string>& flushed) {
  const auto key = lower(r.name);
  // Only the hosts that this type's services name are kept.
  const bool named = std::any_of(services_.begin(), services_.end(),
                                 [&](const auto& s) { return lower(s.second.data.target) == key; });
  if (!named) return;
  IpAddress address;
  if (const auto* v4 = std::get_if<core::text::Ipv4>(&r.data)) {
    address = *v4;
  } else {
    address = std::get<Ipv6>(r.data);
  }
  // This may leave an empty address map behind; `resolution` treats that as no host, and `expire`
  // clears it away.
  auto& known = hosts_[key];
  // A cache-flush set replaces the addresses of its family that came before
  // this datagram.
  const auto family = key + (r.type == type_a ? "/4" : "/6");
  // The insert succeeds only for the first flush record of a family in this datagram. With two A
  // records the first clears the old IPv4 addresses and the second joins it; IPv6 addresses stay.
  if (r.cache_flush && flushed.insert(family).second) {
    std::erase_if(known, [&](const auto& item) { return item.first.index() == address.index(); });
  }
  if (r.ttl == 0) {
    known.erase(address);
    return;
  }
  known[address] = expiry(now_ms, r.ttl);
}

std::optional<ServiceResolved> ServiceBrowse::resolution(const std::string& key, const Instance& instance) const {
  const auto srv = services_.find(key);
  if (srv == services_.end()) return std::nullopt;
  const auto host = hosts_.find(lower(srv->second.data.target));
  if (host == hosts_.end() || host->second.empty()) return std::nullopt;
  ServiceResolved resolved{instance.name, {}, srv->second.data.port, srv->second.data.target, {}};
  // The map yields addresses in sorted order, so the same set arriving in another order does not
  // look like a change.
  for (const auto& item : host->second) resolved.addresses.push_back(item.first);
  if (const auto txt = texts_.find(key); txt != texts_.end()) resolved.txt = txt_entries(txt->second.data);
  return resolved;
}

void ServiceBrowse::report_changes(std::vector<BrowseEvent>& out) {
  for (auto& [key, instance] : instances_) {
    auto now = resolution(key, instance);
    // Losing the SRV record or the last address causes no event and leaves `reported` as it was.
    // If the same data comes back, nothing is told again.
    if (!now || now == instance.reported) continue;
    instance.reported = now;
    out.push_back(std::move(*now));
  }
}

std::vector<BrowseEvent> ServiceBrowse::expire(std::uint64_t now_ms) {
  std::vector<BrowseEvent> out;
  for (auto& [key, addresses] : hosts_) std::erase_if(addresses, [&](const auto& a) { return a.second <= now_ms; });
  std::erase_if(services_, [&](const auto& s) { return s.second.expires_ms <= now_ms; });
  std::erase_if(texts_, [&](const auto& t) { return t.second.expires_ms <= now_ms; });
  // Must follow the removal of single addresses above, which is what empties these entries.
  std::erase_if(hosts_, [](const auto& h) { return h.second.empty(); });
  for (auto it = instances_.begin(); it != instances_.end();) {
    if (it->second.expires_ms > now_ms) {
      ++it;
      continue;
    }
    out.push_back(ServiceRemoved{type_, it->second.name});
    it = instances_.erase(it);
  }
  // An instance that lost one of several addresses is reported again here with those that remain.
  report_changes(out);
  return out;
}

}  // namespace platform::mdns
