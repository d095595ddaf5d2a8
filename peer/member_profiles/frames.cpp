#include "peer/member_profiles/frames.hpp"

#include <algorithm>
#include <array>

#include "core/crypto/sha256.hpp"
#include "core/json/object_text.hpp"
#include "core/json/record.hpp"
#include "core/text/utf8.hpp"
#include "network/wire/limits.hpp"
#include "peer/member_profiles/reader.hpp"
#include "peer/base/messages.hpp"

namespace peer::member_profiles {
namespace {

namespace json = core::json;

constexpr std::array<std::string_view, 3> digest_names{"protocol", "peer_id", "sha256"};
constexpr json::RecordShape digest_shape{"DigestFrame", digest_names, json::Unknown::refuse, 3};
constexpr std::array<std::string_view, 2> frame_names{"protocol", "entries"};
constexpr json::RecordShape frame_shape{"Frame", frame_names, json::Unknown::refuse, 2};

}  // namespace

std::string write_frame(const Frame& frame) {
  std::string out;
  json::ObjectText o(out);
  o.number("protocol", frame.protocol);
  json::append_array(o.member("entries"), frame.entries,
                     [](std::string& text, const Entry& entry) { write_entry(text, entry); });
  o.close();
  return out;
}

std::string write_digest_frame(const DigestFrame& frame) {
  std::string out;
  json::ObjectText o(out);
  o.number("protocol", frame.protocol);
  o.text("peer_id", frame.peer_id);
  o.text("sha256", frame.sha256);
  o.close();
  return out;
}

Frame journal_frame(const Entries& entries) {
  Frame frame;
  frame.entries.reserve(entries.size());
  for (const auto& [key, entry] : entries) frame.entries.push_back(entry);
  return frame;
}

core::Result<std::string> encode_journal(const Frame& frame) {
  auto text = write_frame(frame);
  if (text.size() > max_frame_bytes) return core::fail(messages::journal_frame_too_large);
  return text;
}

std::string journal_digest(std::string_view journal_text) { return core::crypto::sha256_hex(journal_text); }

json::Read<DigestFrame> read_digest_frame(std::string_view text) {
  CORE_TRY(const auto document, json::read_document(text, network::wire::max_message));
  CORE_TRY(const auto r, json::RecordReader::open(document.value, digest_shape, &document.notes));
  DigestFrame frame;
  CORE_TRY(const auto protocol, r.unsigned_number(0, 255));
  frame.protocol = static_cast<std::uint8_t>(protocol);
  CORE_TRY(frame.peer_id, r.text(1));
  CORE_TRY(frame.sha256, r.text(2));
  return frame;
}

json::Read<Frame> read_frame(std::string_view text) {
  CORE_TRY(const auto document, json::read_document(text, network::wire::max_message));
  CORE_TRY(const auto r, json::RecordReader::open(document.value, frame_shape, &document.notes));
  Frame frame;
  CORE_TRY(const auto protocol, r.unsigned_number(0, 255));
  frame.protocol = static_cast<std::uint8_t>(protocol);
  CORE_TRY(frame.entries, r.nested<std::vector<Entry>>(1, read_entries));
  return frame;
}

bool digest_frame_valid(const DigestFrame& frame, std::string_view peer_id) {
  return frame.protocol == frame_protocol && frame.peer_id == peer_id && frame.sha256.size() == 64 &&
         std::all_of(frame.sha256.begin(), frame.sha256.end(), core::text::is_hex_digit);
}

}  // namespace peer::member_profiles
