/*
 * Turns DNS messages into questions or records and back, keeping no state between calls. Reading
 * goes through one Cursor over the caller's bytes: the parsers take the fields in wire order and,
 * as a failure sticks, may test it once after a group of reads. Writing appends to a vector that
 * begins as a zeroed header. Questions and records that cannot be encoded are left out, so each
 * count goes into the header only after its entries are written.
 */
#include "platform/mdns/dns_message.hpp"

#include <string_view>

namespace platform::mdns {
namespace {

constexpr std::size_t header_bytes = 12;
constexpr std::size_t max_name_bytes = 255;
constexpr std::size_t max_label_bytes = 63;
constexpr std::uint16_t class_in = 1;
constexpr std::uint16_t response_flag = 0x8000;
constexpr std::uint16_t class_any = 255;
constexpr std::uint16_t cache_flush_bit = 0x8000;  // in a record's class
constexpr std::uint16_t unicast_bit = 0x8000;      // in a question's class
constexpr std::uint16_t authoritative_flag = 0x0400;

void put16(std::vector<std::uint8_t>& out, std::uint16_t n) {
  out.push_back(static_cast<std::uint8_t>(n >> 8));
  out.push_back(static_cast<std::uint8_t>(n & 0xFF));
}

// Overwrites two bytes that `out` must already hold; only the low 16 bits of `n` are kept.
void set16(std::vector<std::uint8_t>& out, std::size_t at, std::size_t n) {
  out[at] = static_cast<std::uint8_t>(n >> 8);
  out[at + 1] = static_cast<std::uint8_t>(n & 0xFF);
}

// The wire form of a dotted name, or none when it cannot be one.
std::optional<std::vector<std::uint8_t>> encode_name(std::string_view name) {
  // The final dot also ensures that the search below finds a dot for each label. "a.local."
  // becomes 1 a 5 local 0, nine bytes; "." alone has an empty label and is refused.
  if (name.empty() || name.back() != '.') return std::nullopt;
  std::vector<std::uint8_t> out;
  std::size_t start = 0;
  while (start < name.size()) {
    const auto dot = name.find('.', start);
    const auto label = name.substr(start, dot - start);
    if (label.empty() || label.size() > max_label_bytes) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(label.size()));
    out.insert(out.end(), label.begin(), label.end());
    start = dot + 1;
  }
  out.push_back(0);
  if (out.size() > max_name_bytes) return std::nullopt;
  return out;
}

// Reads from a message with every bound checked; the first fault sticks.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] std::size_t at() const { return at_; }

  std::uint16_t u16() {
    if (!need(2)) return 0;
    const auto n = static_cast<std::uint16_t>(bytes_[at_] << 8 | bytes_[at_ + 1]);
    at_ += 2;
    return n;
  }
  std::uint32_t u32() {
    // Read in a statement of its own: the operands of | have no fixed order, so two reads in one
    // expression could swap the halves.
    const std::uint32_t high = u16();
    return high << 16 | u16();
  }
  void skip(std::size_t n) {
    if (need(n)) at_ += n;
  }
  std::span<const std::uint8_t> take(std::size_t n) {
    if (!need(n)) return {};
    const auto out = bytes_.subspan(at_, n);
    at_ += n;
    return out;
  }

  // A name, following compression pointers; each pointer must point before
  // the label that holds it, so a name can never loop.
  std::string name() {
    std::string out;
    std::size_t pos = at_;
    std::size_t wire = 0;
    bool jumped = false;
    for (;;) {
      if (pos >= bytes_.size()) return fault();
      const auto len = bytes_[pos];
      if ((len & 0xC0) == 0xC0) {
        if (pos + 1 >= bytes_.size()) return fault();
        // The low 14 bits are an offset from the start of the message: C0 0C gives 12, the first
        // byte after the header.
        const std::size_t target = static_cast<std::size_t>(len & 0x3F) << 8 | bytes_[pos + 1];
        if (target >= pos) return fault();
        // The field after this name follows the first pointer, wherever later pointers lead, so
        // only the first jump moves the cursor.
        if (!jumped) at_ = pos + 2;
        jumped = true;
        pos = target;
        continue;
      }
      if (len > max_label_bytes) return fault();
      if (len == 0) break;
      if (pos + 1 + len > bytes_.size()) return fault();
      // Counted across jumps, with one byte kept for the final zero. A label may run forward into
      // the pointer that led to it; this total then ends the loop, as every round adds at least
      // two bytes.
      wire += len + 1u;
      if (wire + 1 > max_name_bytes) return fault();
      out.append(reinterpret_cast<const char*>(bytes_.data() + pos + 1), len);
      out.push_back('.');
      pos += 1u + len;
    }
    if (!jumped) at_ = pos + 1;
    // The root name has no labels and reads as ".", so an empty string comes back only from a
    // fault.
    return out.empty() ? "." : out;
  }

 private:
  // `at_` stays at or below the size, so the subtraction cannot wrap, while a sum of `at_` and a
  // large `n` could.
  bool need(std::size_t n) {
    if (failed_ || bytes_.size() - at_ < n) {
      failed_ = true;
      return false;
    }
    return true;
  }
  std::string fault() {
    failed_ = true;
    return {};
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

// The record's data for the types a browser uses; none for the others and
// for malformed data.
std::optional<decltype(Record::data)> record_data(Cursor& c, std::uint16_t type, std::size_t length) {
  // A name in the data may be compressed, so its size on the wire shows only in where the cursor
  // stops; that place is compared with this one at the end.
  const auto end = c.at() + length;
  std::optional<decltype(Record::data)> data;
  if (type == type_ptr) {
    data = c.name();
  } else if (type == type_srv) {
    c.skip(4);  // priority and weight
    SrvData srv;
    srv.port = c.u16();
    srv.target = c.name();
    data = std::move(srv);
  } else if (type == type_a && length == 4) {
    const auto b = c.take(4);
    if (!c.failed()) data = core::text::Ipv4{b[0], b[1], b[2], b[3]};
  } else if (type == type_aaaa && length == 16) {
    const auto b = c.take(16);
    std::array<std::uint8_t, 16> v6{};
    if (!c.failed()) std::copy(b.begin(), b.end(), v6.begin());
    data = v6;
  } else if (type == type_txt) {
    TxtData txt;
    while (c.at() < end && !c.failed()) {
      const auto size = c.take(1);
      // A failed take gives an empty span, so `size[0]` may be read only after this test.
      if (c.failed()) break;
      const auto piece = c.take(size[0]);
      // Empty strings are dropped: the bytes 3 a=b 0 give the one string "a=b", and a lone 0 gives
      // none.
      if (size[0] > 0) txt.strings.emplace_back(reinterpret_cast<const char*>(piece.data()), piece.size());
    }
    data = std::move(txt);
  } else {
    // An A or AAAA record of the wrong length lands here too: it is stepped over and the records
    // after it can still be read.
    c.skip(length);
    return std::nullopt;
  }
  if (c.at() != end) data.reset();  // the data did not fill its length exactly
  return data;
}

// The wire form of a record's data; none when a name in it cannot be
// written or a TXT string is longer than 255 bytes.
std::optional<std::vector<std::uint8_t>> encode_data(const Record& r) {
  std::vector<std::uint8_t> out;
  // The form follows the alternative that `data` holds, not `r.type`, so whoever fills a record
  // must keep the two in step.
  if (const auto* target = std::get_if<std::string>(&r.data)) return encode_name(*target);
  if (const auto* srv = std::get_if<SrvData>(&r.data)) {
    const auto target = encode_name(srv->target);
    if (!target) return std::nullopt;
    out = {0, 0, 0, 0};  // priority and weight
    put16(out, srv->port);
    out.insert(out.end(), target->begin(), target->end());
  } else if (const auto* v4 = std::get_if<core::text::Ipv4>(&r.data)) {
    out.assign(v4->begin(), v4->end());
  } else if (const auto* v6 = std::get_if<std::array<std::uint8_t, 16>>(&r.data)) {
    out.assign(v6->begin(), v6->end());
  } else {
    for (const auto& piece : std::get<TxtData>(r.data).strings) {
      if (piece.size() > 255) return std::nullopt;
      out.push_back(static_cast<std::uint8_t>(piece.size()));
      out.insert(out.end(), piece.begin(), piece.end());
    }
    if (out.empty()) out.push_back(0);  // a TXT record holds at least one string
  }
  return out;
}

// Writes the questions whose names can be written; gives their count.
std::size_t put_questions(std::vector<std::uint8_t>& out, std::span<const Question> questions) {
  std::size_t count = 0;
  for (const auto& q : questions) {
    const auto name = encode_name(q.name);
    if (!name) continue;
    out.insert(out.end(), name->begin(), name->end());
    put16(out, q.type);
    put16(out, class_in);
    ++count;
  }
  return count;
}

// Name and data are both encoded before the first byte is appended, so a refused record leaves
// `out` as it was and the caller simply does not count it. The size limit is that of the 16-bit
// length field.
bool put_record(std::vector<std::uint8_t>& out, const Record& r) {
  const auto name = encode_name(r.name);
  const auto data = encode_data(r);
  if (!name || !data || data->size() > 0xFFFF) return false;
  out.insert(out.end(), name->begin(), name->end());
  put16(out, r.type);
  put16(out, static_cast<std::uint16_t>(class_in | (r.cache_flush ? cache_flush_bit : 0)));
  put16(out, static_cast<std::uint16_t>(r.ttl >> 16));
  put16(out, static_cast<std::uint16_t>(r.ttl & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(data->size()));
  out.insert(out.end(), data->begin(), data->end());
  return true;
}

}  // namespace

std::vector<std::uint8_t> build_query(std::span<const Question> questions) {
  std::vector<std::uint8_t> out(header_bytes, 0);
  // The questions are appended while the argument is evaluated, before `set16` indexes the vector,
  // so its growth does no harm.
  set16(out, 4, put_questions(out, questions));
  return out;
}

std::optional<std::vector<Record>> parse_response(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > max_message_bytes) return std::nullopt;
  Cursor c(bytes);
  c.skip(2);  // id
  const auto flags = c.u16();
  const auto questions = c.u16();
  // The answer, authority and additional counts. Only their sum is used, so the order of the three
  // reads does not matter.
  const std::size_t records = std::size_t{c.u16()} + c.u16() + c.u16();
  if (c.failed() || (flags & response_flag) == 0) return std::nullopt;
  for (std::size_t i = 0; i < questions && !c.failed(); ++i) {
    (void)c.name();
    c.skip(4);
  }
  std::vector<Record> out;
  for (std::size_t i = 0; i < records && !c.failed(); ++i) {
    Record r;
    r.name = c.name();
    r.type = c.u16();
    const auto rclass = c.u16();
    r.ttl = c.u32();
    const auto length = c.u16();
    if (c.failed()) break;
    const auto start = c.at();
    auto data = record_data(c, r.type, length);
    // Data that ends anywhere but at its stated length refuses the whole message, as the start of
    // the next record is then in doubt. A skipped type has moved by exactly its length and passes.
    if (c.failed() || c.at() != start + length) return std::nullopt;
    r.cache_flush = (rclass & cache_flush_bit) != 0;
    // Tested only after the data is read, so that the cursor already stands at the next record
    // when this one is left out.
    if ((rclass & ~cache_flush_bit) != class_in || !data) continue;
    r.data = std::move(*data);
    out.push_back(std::move(r));
  }
  if (c.failed()) return std::nullopt;
  return out;
}

std::optional<Query> parse_query(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > max_message_bytes) return std::nullopt;
  Cursor c(bytes);
  Query query;
  query.id = c.u16();
  const auto flags = c.u16();
  const auto count = c.u16();
  if (c.failed() || (flags & response_flag) != 0) return std::nullopt;
  c.skip(6);  // the counts of known answers and other records
  for (std::size_t i = 0; i < count; ++i) {
    Question q;
    q.name = c.name();
    q.type = c.u16();
    const auto qclass = c.u16();
    if (c.failed()) return std::nullopt;
    // One question with the bit marks the whole query, even if its class is then left out. Class
    // 0x8001 sets the mark and leaves 1, class IN.
    if ((qclass & unicast_bit) != 0) query.unicast_reply = true;
    const auto plain = qclass & ~unicast_bit;
    if (plain == class_in || plain == class_any) query.questions.push_back(std::move(q));
  }
  return query;
}

std::vector<std::uint8_t> build_response(std::span<const Record> answers, std::span<const Record> additional,
                                         std::uint16_t id, std::span<const Question> questions) {
  std::vector<std::uint8_t> out(header_bytes, 0);
  set16(out, 0, id);
  set16(out, 2, response_flag | authoritative_flag);
  set16(out, 4, put_questions(out, questions));
  std::size_t written = 0;
  for (const auto& r : answers) written += put_record(out, r) ? 1 : 0;
  // Counts what was written, not what was passed: three answers of which one cannot be encoded
  // give 2. The authority count at offset 8 stays zero, as no such records are written.
  set16(out, 6, written);
  written = 0;
  for (const auto& r : additional) written += put_record(out, r) ? 1 : 0;
  set16(out, 10, written);
  return out;
}

}  // namespace platform::mdns
