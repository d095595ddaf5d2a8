#pragma once
// DNS messages as mDNS carries them (RFC 1035, RFC 6762): the queries a
// DNS-SD browser sends and the records it reads from answers, and the
// queries a responder reads and the responses it writes. Pure functions over
// bytes; the socket is the adapters' (udp_browser.hpp, udp_responder.hpp).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/text/ipv4.hpp"

namespace platform::mdns {

inline constexpr std::uint16_t type_a = 1;
inline constexpr std::uint16_t type_ptr = 12;
inline constexpr std::uint16_t type_txt = 16;
inline constexpr std::uint16_t type_aaaa = 28;
inline constexpr std::uint16_t type_srv = 33;
inline constexpr std::uint16_t type_any = 255;  // a question's "every type"

// The largest message this program reads or writes: an mDNS message fits
// one datagram of at most 9000 bytes (RFC 6762, section 17).
inline constexpr std::size_t max_message_bytes = 9000;

struct Question {
  std::string name;  // dotted, with the final dot: "_apple-midi._udp.local."
  std::uint16_t type = type_ptr;
};

// A multicast query (id 0, no flags) for the questions in order; names that
// cannot be written (an empty label, a label over 63 bytes, a name over 255
// bytes) are left out.
[[nodiscard]] std::vector<std::uint8_t> build_query(std::span<const Question> questions);

// The character-strings of a TXT record, in order (RFC 6763: "key=value").
struct TxtData {
  std::vector<std::string> strings;
  bool operator==(const TxtData&) const = default;
};

struct SrvData {
  std::uint16_t port = 0;
  std::string target;
  bool operator==(const SrvData&) const = default;
};

struct Record {
  std::string name;
  std::uint16_t type = 0;
  bool cache_flush = false;  // the top bit of the class: this set replaces what is known
  std::uint32_t ttl = 0;     // seconds; 0 says goodbye
  // PTR: the name it points to; SRV; A; AAAA; TXT.
  std::variant<std::string, SrvData, core::text::Ipv4, std::array<std::uint8_t, 16>, TxtData> data;
  bool operator==(const Record&) const = default;
};

// The records of a response's answer, authority and additional sections, in
// message order; none when the bytes are no well-formed response (a query,
// a truncated record, a name pointer that does not point backwards, a
// message over the size limit). Records of classes other than IN and of
// types other than PTR, SRV, A, AAAA and TXT are skipped.
[[nodiscard]] std::optional<std::vector<Record>> parse_response(std::span<const std::uint8_t> bytes);

struct Query {
  std::uint16_t id = 0;
  std::vector<Question> questions;  // of class IN (or any class), in order
  bool unicast_reply = false;       // a question asked for a unicast answer (the QU bit)
};

// The questions of a query; none when the bytes are a response or no
// well-formed message. Its known answers are not read.
[[nodiscard]] std::optional<Query> parse_query(std::span<const std::uint8_t> bytes);

// A response (authoritative, no compression) with `answers`, then
// `additional`; `id` and `questions` are echoed for a legacy unicast query.
// Records whose name cannot be written are left out.
[[nodiscard]] std::vector<std::uint8_t> build_response(std::span<const Record> answers,
                                                       std::span<const Record> additional, std::uint16_t id = 0,
                                                       std::span<const Question> questions = {});

}  // namespace platform::mdns
