/*
 * Feeds hand-made DNS responses to a ServiceBrowse and compares the events and queries that come
 * back. The small builders make single records, response() encodes them as one datagram, and
 * on_datagram turns that into found, resolved and removed events. Time is a millisecond number
 * passed into each call, so expiry and query spacing are tested without waiting. Within a test the
 * steps share one browse and its remembered records, so their order matters: a later datagram
 * often carries just the record that changed.
 */
#include "platform/mdns/service_browse.hpp"

#include <gtest/gtest.h>

#include "platform/tests/mdns_fixtures.hpp"

namespace platform::mdns {
namespace {

using testing::from_hex;
using testing::studio_announcement;
using testing::studio_with_pointer_ttl;

// Names here are written with their final dot, which the encoder in response() relies on to find
// the end of the last label.
constexpr std::string_view type = "_apple-midi._udp.local.";
const std::string studio = "Studio._apple-midi._udp.local.";

// A response of the given records, names written out without compression.
std::vector<std::uint8_t> response(std::vector<Record> records) {
  // The header starts with id 0, flags 0x8400 (an authoritative response) and no questions. The
  // answer count follows with a high byte of 0, so a list must stay under 256 records; the other
  // two sections are empty.
  std::vector<std::uint8_t> out = from_hex("000084000000");
  out.push_back(0);
  out.push_back(static_cast<std::uint8_t>(records.size()));
  out.insert(out.end(), {0, 0, 0, 0});
  auto put16 = [&](unsigned n) {
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n));
  };
  // Writes each label as a length byte and its text, then a 0 for the root: "rig.local." becomes 3
  // rig 5 local 0. The target is a parameter because names occur both in the record head and
  // inside the data of PTR and SRV records.
  auto name = [&](std::vector<std::uint8_t>& to, const std::string& dotted) {
    std::size_t start = 0;
    while (start < dotted.size()) {
      const auto dot = dotted.find('.', start);
      to.push_back(static_cast<std::uint8_t>(dot - start));
      to.insert(to.end(), dotted.begin() + static_cast<long>(start), dotted.begin() + static_cast<long>(dot));
      start = dot + 1;
    }
    to.push_back(0);
  };
  for (const auto& r : records) {
    name(out, r.name);
    put16(r.type);
    // Class 1 is IN; in mDNS the top bit of the class marks a cache flush, hence 0x8001.
    put16(r.cache_flush ? 0x8001 : 1);
    put16(r.ttl >> 16);
    put16(r.ttl & 0xFFFF);
    // The data is gathered apart because its length has to be written before it, and a name's
    // encoded size is known only once it is built.
    std::vector<std::uint8_t> data;
    if (const auto* s = std::get_if<std::string>(&r.data)) name(data, *s);
    if (const auto* srv = std::get_if<SrvData>(&r.data)) {
      // Priority and weight are both 0, then the port with its high byte first: 5008 (0x1390)
      // gives 0x13, 0x90.
      data = {0, 0, 0, 0, static_cast<std::uint8_t>(srv->port >> 8), static_cast<std::uint8_t>(srv->port)};
      name(data, srv->target);
    }
    if (const auto* a = std::get_if<core::text::Ipv4>(&r.data)) data.assign(a->begin(), a->end());
    if (const auto* a = std::get_if<Ipv6>(&r.data)) data.assign(a->begin(), a->end());
    if (const auto* t = std::get_if<TxtData>(&r.data)) {
      for (const auto& piece : t->strings) {
        // Each string has a single length byte, so it can hold at most 255 bytes.
        data.push_back(static_cast<std::uint8_t>(piece.size()));
        data.insert(data.end(), piece.begin(), piece.end());
      }
    }
    put16(static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

std::vector<BrowseEvent> one_event(BrowseEvent e) { return {std::move(e)}; }

// No cache flush here: several instances share the type's name, and one pointer must not push out
// the others.
Record ptr(const std::string& instance, std::uint32_t ttl = 4500) {
  return {std::string(type), type_ptr, false, ttl, instance};
}
Record srv(const std::string& instance, std::uint16_t port, const std::string& host, std::uint32_t ttl = 120) {
  return {instance, type_srv, true, ttl, SrvData{port, host}};
}
Record a(const std::string& host, core::text::Ipv4 address, bool flush = true, std::uint32_t ttl = 120) {
  return {host, type_a, flush, ttl, address};
}

// One announcement with everything: seen, then resolved.
TEST(ServiceBrowse, AnnouncementResolves) {
  ServiceBrowse browse(std::string(type), 0);
  const auto events = browse.on_datagram(from_hex(studio_announcement), 10);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], BrowseEvent(ServiceFound{std::string(type), studio}));
  EXPECT_EQ(events[1], BrowseEvent(ServiceResolved{studio, {core::text::Ipv4{127, 0, 0, 1}}, 5004, "studio.local."}));
  EXPECT_TRUE(browse.on_datagram(from_hex(studio_announcement), 20).empty());  // nothing new
}

// A goodbye (TTL 0) and an expired PTR remove the instance.
TEST(ServiceBrowse, Removal) {
  ServiceBrowse browse(std::string(type), 0);
  (void)browse.on_datagram(from_hex(studio_announcement), 0);
  EXPECT_EQ(browse.on_datagram(studio_with_pointer_ttl(0), 5), one_event(ServiceRemoved{std::string(type), studio}));

  (void)browse.on_datagram(studio_with_pointer_ttl(10), 1000);
  // The pointer heard at 1000 ms with a TTL of 10 s runs until 1000 + 10,000 = 11,000 ms: it still
  // counts one millisecond earlier and is gone at exactly that time.
  EXPECT_TRUE(browse.expire(10'999).empty());
  EXPECT_EQ(browse.expire(11'000), one_event(ServiceRemoved{std::string(type), studio}));
}

// Records over several datagrams; an address change is reported again; a
// cache-flush set replaces the addresses before it.
TEST(ServiceBrowse, PiecesAndChanges) {
  ServiceBrowse browse(std::string(type), 0);
  const std::string b = "Bass Rig._apple-midi._udp.local.";
  EXPECT_EQ(browse.on_datagram(response({ptr(b)}), 0).size(), 1u);
  EXPECT_TRUE(browse.on_datagram(response({a("rig.local.", {10, 0, 0, 1})}), 1).empty());  // no SRV names it yet
  EXPECT_TRUE(browse.on_datagram(response({srv(b, 5008, "rig.local.")}), 2).empty());
  EXPECT_EQ(browse.on_datagram(response({a("rig.local.", {10, 0, 0, 7})}), 3),
            one_event(ServiceResolved{b, {core::text::Ipv4{10, 0, 0, 7}}, 5008, "rig.local."}));
  // Host names match whatever their case, while the event keeps the SRV's spelling. Without the
  // flush bit the address joins the earlier one.
  EXPECT_EQ(browse.on_datagram(response({a("RIG.local.", {10, 0, 0, 8}, false)}), 4),
            one_event(ServiceResolved{
                b, {core::text::Ipv4{10, 0, 0, 7}, core::text::Ipv4{10, 0, 0, 8}}, 5008, "rig.local."}));
  EXPECT_EQ(browse.on_datagram(response({a("rig.local.", {10, 0, 0, 9})}), 5),
            one_event(ServiceResolved{b, {core::text::Ipv4{10, 0, 0, 9}}, 5008, "rig.local."}));
}

Record txt(const std::string& instance, std::vector<std::string> strings, std::uint32_t ttl = 4500) {
  return {instance, type_txt, true, ttl, TxtData{std::move(strings)}};
}

// TXT entries come with the resolution in order; a changed TXT record is
// reported again, one that says goodbye leaves none.
TEST(ServiceBrowse, TextEntries) {
  ServiceBrowse browse(std::string(type), 0);
  const std::string b = "B._apple-midi._udp.local.";
  const auto first =
      browse.on_datagram(response({ptr(b), srv(b, 5008, "b.local."), txt(b, {"id=7", "service=mix", "flag"}),
                                   a("b.local.", {10, 0, 0, 1})}),
                         0);
  ASSERT_EQ(first.size(), 2u);
  // A string is split at its equals sign; "flag" has none and gets an empty value.
  const std::vector<TxtEntry> entries{{"id", "7"}, {"service", "mix"}, {"flag", ""}};
  EXPECT_EQ(first[1], BrowseEvent(ServiceResolved{b, {core::text::Ipv4{10, 0, 0, 1}}, 5008, "b.local.", entries}));
  // The TXT record comes alone, so the host, port and address of this resolution are the
  // remembered ones.
  const auto changed = browse.on_datagram(response({txt(b, {"id=8"})}), 1);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(std::get<ServiceResolved>(changed[0]).txt, (std::vector<TxtEntry>{{"id", "8"}}));
  const auto gone = browse.on_datagram(response({txt(b, {}, 0)}), 2);
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_TRUE(std::get<ServiceResolved>(gone[0]).txt.empty());
}

// Pointers of other types, and instances of another type, are not ours.
TEST(ServiceBrowse, OtherTypes) {
  ServiceBrowse browse(std::string(type), 0);
  // Each pointer fails in its own way: the first has another type as its name, the second has our
  // type but leads to an instance outside it.
  Record other_type = ptr("X._divadi-web._tcp.local.");
  other_type.name = "_divadi-web._tcp.local.";
  EXPECT_TRUE(browse.on_datagram(response({other_type, ptr("Y._other._udp.local.")}), 0).empty());
  // Three bytes cannot hold the 12-byte DNS header; such a datagram yields no events.
  EXPECT_TRUE(browse.on_datagram(std::vector<std::uint8_t>{1, 2, 3}, 0).empty());
}

// Queries: at once, then 1, 2, 4 ... s up to 60 s; unresolved instances are asked for.
TEST(ServiceBrowse, QuerySchedule) {
  ServiceBrowse browse(std::string(type), 100);
  EXPECT_EQ(browse.next_query_ms(), 100u);
  const Question first[] = {{std::string(type), type_ptr}};
  EXPECT_EQ(browse.take_query(100), build_query(first));
  std::uint64_t at = 100;
  std::vector<std::uint64_t> gaps;
  // Each query is taken exactly when due, so the gaps are the schedule itself: after 32 s doubling
  // would give 64 s, which the limit cuts to 60 s.
  for (int i = 0; i < 9; ++i) {
    const auto next = browse.next_query_ms();
    gaps.push_back(next - at);
    at = next;
    (void)browse.take_query(at);
  }
  EXPECT_EQ(gaps, (std::vector<std::uint64_t>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000}));

  const std::string b = "B._apple-midi._udp.local.";
  (void)browse.on_datagram(response({ptr(studio), ptr(b), srv(b, 5004, "b.local.")}), at);
  // B has an SRV but no address, so its host is asked for as A and AAAA; Studio is known by its
  // pointer alone, so its SRV is asked for. The whole encoded query is compared, so the order of
  // the questions counts too: B's come first although Studio's pointer was listed first.
  const Question asked[] = {
      {std::string(type), type_ptr}, {"b.local.", type_a}, {"b.local.", type_aaaa}, {studio, type_srv}};
  EXPECT_EQ(browse.take_query(at), build_query(asked));
}

}  // namespace
}  // namespace platform::mdns
