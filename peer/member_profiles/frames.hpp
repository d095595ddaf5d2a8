#pragma once
// The two messages of the journal channel: the digest of the sender's whole
// journal, and the journal itself, sent only when the digests differ. Both
// are written by the journal's one writer, so two devices with equal
// journals compute equal digests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/record.hpp"
#include "core/result.hpp"
#include "peer/member_profiles/records.hpp"

namespace peer::member_profiles {

inline constexpr std::uint8_t frame_protocol = 1;
inline constexpr std::size_t max_frame_bytes = 2'097'152;

struct DigestFrame {
  std::uint8_t protocol = frame_protocol;
  std::string peer_id;  // the sender's device id
  std::string sha256;   // the digest of the sender's journal text
  bool operator==(const DigestFrame&) const = default;
};

struct Frame {
  std::uint8_t protocol = frame_protocol;
  std::vector<Entry> entries;  // in key order when sent
  bool operator==(const Frame&) const = default;
};

[[nodiscard]] std::string write_frame(const Frame& frame);
[[nodiscard]] std::string write_digest_frame(const DigestFrame& frame);
// The frame of a journal: protocol 1, its entries in key order.
[[nodiscard]] Frame journal_frame(const Entries& entries);

// The written frame, or "Profieljournalpeerbericht te groot" above
// 2,097,152 bytes.
[[nodiscard]] core::Result<std::string> encode_journal(const Frame& frame);
// Lower-case hexadecimal SHA-256 of a journal text.
[[nodiscard]] std::string journal_digest(std::string_view journal_text);

// Strict readers (members in any order or the array form; unknown, repeated
// or missing members refused; `protocol` 0 to 255). Failing reads count as
// a failed receive; the messages are for logs.
[[nodiscard]] core::json::Read<DigestFrame> read_digest_frame(std::string_view text);
[[nodiscard]] core::json::Read<Frame> read_frame(std::string_view text);

// Protocol 1, `peer_id` byte-equal to the peer's id, 64 hexadecimal digits
// in either case.
[[nodiscard]] bool digest_frame_valid(const DigestFrame& frame, std::string_view peer_id);

}  // namespace peer::member_profiles
