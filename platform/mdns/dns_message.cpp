#include "platform/mdns/dns_message.hpp"

#include <string_view>

namespace platform::mdns {
namespace {

constexpr std::size_t header_bytes = 12;
constexpr std::size_t max_name_bytes = 255;
constexpr std::size_t max_label_bytes = 63;
constexpr std::uint16_t class_in = 1;
constexpr std::uint16_t response_flag = 0x8000;
constexpr std::uint16_t cache_flush_bit = 0x8000;

void put16(std::vector<std::uint8_t>& out, std::uint16_t n) {
  out.push_back(static_cast<std::uint8_t>(n >> 8));
  out.push_back(static_cast<std::uint8_t>(n & 0xFF));
}

// The wire form of a dotted name, or none when it cannot be one.
std::optional<std::vector<std::uint8_t>> encode_name(std::string_view name) {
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
        const std::size_t target = static_cast<std::size_t>(len & 0x3F) << 8 | bytes_[pos + 1];
        if (target >= pos) return fault();
        if (!jumped) at_ = pos + 2;
        jumped = true;
        pos = target;
        continue;
      }
      if (len > max_label_bytes) return fault();
      if (len == 0) break;
      if (pos + 1 + len > bytes_.size()) return fault();
      wire += len + 1u;
      if (wire + 1 > max_name_bytes) return fault();
      out.append(reinterpret_cast<const char*>(bytes_.data() + pos + 1), len);
      out.push_back('.');
      pos += 1u + len;
    }
    if (!jumped) at_ = pos + 1;
    return out.empty() ? "." : out;
  }

 private:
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
  } else {
    c.skip(length);
    return std::nullopt;
  }
  if (c.at() != end) data.reset();  // the data did not fill its length exactly
  return data;
}

}  // namespace

std::vector<std::uint8_t> build_query(std::span<const Question> questions) {
  std::vector<std::uint8_t> out(header_bytes, 0);
  std::uint16_t count = 0;
  for (const auto& q : questions) {
    const auto name = encode_name(q.name);
    if (!name) continue;
    out.insert(out.end(), name->begin(), name->end());
    put16(out, q.type);
    put16(out, class_in);
    ++count;
  }
  out[4] = static_cast<std::uint8_t>(count >> 8);
  out[5] = static_cast<std::uint8_t>(count & 0xFF);
  return out;
}

std::optional<std::vector<Record>> parse_response(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > max_message_bytes) return std::nullopt;
  Cursor c(bytes);
  c.skip(2);  // id
  const auto flags = c.u16();
  const auto questions = c.u16();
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
    if (c.failed() || c.at() != start + length) return std::nullopt;
    r.cache_flush = (rclass & cache_flush_bit) != 0;
    if ((rclass & ~cache_flush_bit) != class_in || !data) continue;
    r.data = std::move(*data);
    out.push_back(std::move(r));
  }
  if (c.failed()) return std::nullopt;
  return out;
}

}  // namespace platform::mdns
