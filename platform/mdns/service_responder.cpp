/*
 * Decides what an mDNS responder says about the services it holds, leaving sockets and timers to
 * the caller. `add` checks a record and schedules its announcement rounds; the caller waits for
 * `next_announcement_ms`, calls `take_announcements` and passes the result to
 * `build_announcement`. Queries go through `answer`, which tries each question against each held
 * service and builds one reply from the matches. `remove` hands the record back so that a goodbye
 * can still be built from it. Announcements and answers share the same record builders.
 */
#include "platform/mdns/service_responder.hpp"

#include <algorithm>
#include <limits>

#include "platform/mdns/txt_entries.hpp"

namespace platform::mdns {
namespace {

constexpr std::uint32_t host_ttl = 120;
constexpr std::uint32_t other_ttl = 4500;
constexpr std::uint32_t legacy_ttl = 10;
constexpr int announcement_rounds = 3;
constexpr std::size_t most_txt_bytes = 1300;  // RFC 6763, section 6.2: fits one packet
constexpr std::size_t most_label_bytes = 63;

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool same_name(std::string_view a, std::string_view b) { return lower(a) == lower(b); }

// Whether the name can be written in a message.
bool writable_name(const std::string& name) {
  const Question probe[] = {{name, type_a}};
  // A query with no more than the 12-byte DNS header holds no question, which is taken to mean
  // that the name could not be encoded.
  return build_query(probe).size() > 12;
}

bool good_service_type(std::string_view type) {
  const bool tcp = type.ends_with("._tcp.local.");
  if (!tcp && !type.ends_with("._udp.local.")) return false;
  // Both endings have the same length, so one size cuts either: "_apple-midi._udp.local." leaves
  // "_apple-midi".
  const auto name = type.substr(0, type.size() - std::string_view("._tcp.local.").size());
  // Asks for the underscore, at least one more character and no dot, so the type name is a single
  // label.
  return name.size() >= 2 && name.front() == '_' && name.find('.') == std::string_view::npos;
}

bool good_txt(std::span<const TxtEntry> txt) {
  std::size_t bytes = 0;
  for (const auto& e : txt) {
    // Bytes above 0x7E fail whether char is signed or not: as negative values they miss the lower
    // bound, as positive ones the upper.
    const bool printable = std::ranges::all_of(e.key, [](char c) { return c >= 0x20 && c <= 0x7E && c != '='; });
    if (e.key.empty() || !printable) return false;
    // Counts the string as `txt_data` writes it. Its length must fit in one byte, hence 255, and
    // that byte is added to the total: "id" with "abc" is 6 bytes and adds 7.
    const auto size = e.key.size() + 1 + e.value.size();
    if (size > 255) return false;
    bytes += 1 + size;
  }
  return bytes <= most_txt_bytes;
}

// Two services on one host yield equal A records, and a message should carry them once. Records
// that differ in any compared field, such as the TTL, are both kept.
void add_unique(std::vector<Record>& to, Record r) {
  if (std::ranges::find(to, r) == to.end()) to.push_back(std::move(r));
}

// The cache-flush flag is false here because many instances share the PTR name, and flushing would
// wipe other responders' services from caches. SRV, TXT and A records belong to one owner and set
// it.
Record pointer(const ServiceRecord& s, std::uint32_t ttl) {
  return {s.service_type, type_ptr, false, ttl, s.full_name()};
}
Record service(const ServiceRecord& s, std::uint32_t ttl) {
  return {s.full_name(), type_srv, true, ttl, SrvData{s.port, s.host}};
}
Record text(const ServiceRecord& s, std::uint32_t ttl) { return {s.full_name(), type_txt, true, ttl, txt_data(s.txt)}; }
void add_addresses(std::vector<Record>& to, const ServiceRecord& s, std::span<const core::text::Ipv4> addresses,
                   std::uint32_t ttl) {
  for (const auto& a : addresses) add_unique(to, Record{s.host, type_a, true, ttl, a});
}

bool asks(const Question& q, std::uint16_t type) { return q.type == type || q.type == type_any; }

// What one question asks of one service: answers, then what helps the asker
// resolve them.
void answer_question(const Question& q, const ServiceRecord& s, std::span<const core::text::Ipv4> addresses,
                     std::vector<Record>& answers, std::vector<Record>& additional) {
  if (same_name(q.name, s.service_type) && asks(q, type_ptr)) {
    add_unique(answers, pointer(s, other_ttl));
    add_unique(additional, service(s, host_ttl));
    add_unique(additional, text(s, other_ttl));
    add_addresses(additional, s, addresses, host_ttl);
  }
  if (same_name(q.name, s.full_name())) {
    if (asks(q, type_srv)) add_unique(answers, service(s, host_ttl));
    if (asks(q, type_txt)) add_unique(answers, text(s, other_ttl));
    // Added even when the question asks for neither SRV nor TXT; `answer` sends nothing if no real
    // answer was found.
    add_addresses(additional, s, addresses, host_ttl);
  }
  if (same_name(q.name, s.host) && asks(q, type_a)) add_addresses(answers, s, addresses, host_ttl);
}

}  // namespace

core::Result<void> check_service_record(const ServiceRecord& r) {
  if (r.instance.empty() || r.instance.size() > most_label_bytes || r.instance.find('.') != std::string::npos)
    return core::fail("mDNS instance name invalid");
  if (!good_service_type(r.service_type) || !writable_name(r.full_name()))
    return core::fail("mDNS service type invalid");
  if (!r.host.ends_with(".local.") || !writable_name(r.host)) return core::fail("mDNS host name invalid");
  if (r.port == 0) return core::fail("mDNS port invalid");
  if (!good_txt(r.txt)) return core::fail("mDNS TXT entries invalid");
  return core::ok();
}

// With `addresses` empty no A records are written, so a goodbye can withdraw one service and leave
// alone a host that others still name.
std::vector<std::uint8_t> build_announcement(std::span<const ServiceRecord> services,
                                             std::span<const core::text::Ipv4> addresses, bool goodbye) {
  std::vector<Record> records;
  for (const auto& s : services) {
    records.push_back(pointer(s, goodbye ? 0 : other_ttl));
    records.push_back(service(s, goodbye ? 0 : host_ttl));
    records.push_back(text(s, goodbye ? 0 : other_ttl));
    add_addresses(records, s, addresses, goodbye ? 0 : host_ttl);
  }
  return build_response(records, {});
}

core::Result<void> ServiceResponder::add(ServiceRecord record, std::uint64_t now_ms) {
  CORE_CHECK(check_service_record(record));
  // The key has to be taken before the record is moved into the map.
  const auto key = lower(record.full_name());
  if (held_.contains(key)) return core::fail("mDNS service already registered");
  // Due at `now_ms`, so the first round goes out with the next `take_announcements`.
  held_.emplace(key, Held{std::move(record), now_ms, announcement_rounds});
  return core::ok();
}

std::optional<ServiceRecord> ServiceResponder::remove(std::string_view full_name) {
  const auto found = held_.find(lower(full_name));
  if (found == held_.end()) return std::nullopt;
  auto record = std::move(found->second.record);
  held_.erase(found);
  return record;
}

bool ServiceResponder::host_in_use(std::string_view host) const {
  return std::ranges::any_of(held_, [&](const auto& h) { return same_name(h.second.record.host, host); });
}

std::vector<ServiceRecord> ServiceResponder::services() const {
  std::vector<ServiceRecord> out;
  for (const auto& [key, held] : held_) out.push_back(held.record);
  return out;
}

std::uint64_t ServiceResponder::next_announcement_ms() const {
  // The largest value stands for nothing due and lets the minimum work without a special case.
  auto next = std::numeric_limits<std::uint64_t>::max();
  for (const auto& [key, held] : held_)
    if (held.rounds_left > 0) next = std::min(next, held.next_ms);
  return next;
}

std::vector<ServiceRecord> ServiceResponder::take_announcements(std::uint64_t now_ms) {
  std::vector<ServiceRecord> out;
  for (auto& [key, held] : held_) {
    if (held.rounds_left == 0 || held.next_ms > now_ms) continue;
    out.push_back(held.record);
    // Lowered before the gap is worked out: 2 rounds left shift by 0 for 1,000 ms, 1 left shifts
    // by 1 for 2,000 ms. After the last round the time is set but no longer looked at. Gaps count
    // from `now_ms`, so a late call delays the rounds after it.
    --held.rounds_left;
    // Gaps of 1 s, then 2 s (RFC 6762, section 8.3: each at least double the last).
    held.next_ms = now_ms + (std::uint64_t{1000} << (announcement_rounds - 1 - held.rounds_left));
  }
  return out;
}

void ServiceResponder::reannounce(std::uint64_t now_ms) {
  for (auto& [key, held] : held_) {
    // Starts all rounds afresh, even for a service still in the middle of its first ones.
    held.rounds_left = announcement_rounds;
    held.next_ms = now_ms;
  }
}

std::optional<Reply> ServiceResponder::answer(std::span<const std::uint8_t> bytes,
                                              std::span<const core::text::Ipv4> addresses, bool legacy) const {
  const auto query = parse_query(bytes);
  if (!query) return std::nullopt;
  std::vector<Record> answers;
  std::vector<Record> additional;
  for (const auto& q : query->questions)
    for (const auto& [key, held] : held_) answer_question(q, held.record, addresses, answers, additional);
  // Additional records alone do not make a reply, so the responder stays silent on questions about
  // others.
  if (answers.empty()) return std::nullopt;
  // When several questions are asked, one may put in the answers what another put in the
  // additional records. This runs before the legacy changes, while equal records still compare
  // equal.
  std::erase_if(additional, [&](const Record& r) { return std::ranges::find(answers, r) != answers.end(); });
  if (!legacy) return Reply{build_response(answers, additional), query->unicast_reply};
  for (auto* list : {&answers, &additional}) {
    for (auto& r : *list) {
      // Caps the lifetime, so 120 s and 4,500 s both become 10 s. A plain DNS resolver hears no
      // later goodbye and must not keep the record long.
      r.ttl = std::min(r.ttl, legacy_ttl);
      // The flag sits in the top bit of the class field, which a plain DNS resolver would read as
      // an unknown class.
      r.cache_flush = false;
    }
  }
  return Reply{build_response(answers, additional, query->id, query->questions), true};
}

}  // namespace platform::mdns
