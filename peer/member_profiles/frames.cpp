/*
 * Converts the two journal messages between structs and JSON text. When sending, journal_frame
 * collects the entries, encode_journal writes them within the size limit, and journal_digest
 * hashes a text for the digest message. When receiving, the readers test only the form, so a
 * digest frame still has to pass digest_frame_valid. Each table serves both its writer and its
 * reader, so a change to a table alters both directions.
 */
#include "peer/member_profiles/frames.hpp"

#include <algorithm>

#include "core/crypto/sha256.hpp"
#include "core/text/utf8.hpp"
#include "network/wire/limits.hpp"
#include "peer/member_profiles/reader.hpp"
#include "peer/member_profiles/record_tables.hpp"
#include "peer/base/messages.hpp"

namespace peer::member_profiles {
namespace {

namespace json = core::json;

constexpr auto digest_table = json::record_table<DigestFrame>(
    "DigestFrame", json::Unknown::refuse, 3, json::member("protocol", &DigestFrame::protocol),
    json::member("peer_id", &DigestFrame::peer_id), json::member("sha256", &DigestFrame::sha256));

constexpr auto frame_table = json::record_table<Frame>(
    "Frame", json::Unknown::refuse, 2, json::member("protocol", &Frame::protocol),
    json::nested("entries", &Frame::entries, read_entries, &json::list_to_value<tables::entry_value, Entry>)
        .text_by(&json::append_list_text<write_entry, Entry>));

}  // namespace

std::string write_frame(const Frame& frame) {
  std::string out;
  json::append_record_text(frame_table, out, frame);
  return out;
}

std::string write_digest_frame(const DigestFrame& frame) {
  std::string out;
  json::append_record_text(digest_table, out, frame);
  return out;
}

Frame journal_frame(const Entries& entries) {
  Frame frame;
  // The entries are copied, so the frame stays valid when the journal changes later.
  frame.entries.reserve(entries.size());
  for (const auto& [key, entry] : entries) frame.entries.push_back(entry);
  return frame;
}

core::Result<std::string> encode_journal(const Frame& frame) {
  auto text = write_frame(frame);
  // The limit is on the written bytes, known only after writing; exactly max_frame_bytes still
  // passes.
  if (text.size() > max_frame_bytes) return core::fail(messages::journal_frame_too_large);
  return text;
}

std::string journal_digest(std::string_view journal_text) { return core::crypto::sha256_hex(journal_text); }

json::Read<DigestFrame> read_digest_frame(std::string_view text) {
  CORE_TRY(const auto document, json::read_document(text, network::wire::max_message));
  return json::read_record(digest_table, document.value, &document.notes);
}

json::Read<Frame> read_frame(std::string_view text) {
  // The bound here is the transport's message limit, not max_frame_bytes.
  CORE_TRY(const auto document, json::read_document(text, network::wire::max_message));
  return json::read_record(frame_table, document.value, &document.notes);
}

bool digest_frame_valid(const DigestFrame& frame, std::string_view peer_id) {
  // The reader accepts other protocol numbers and any text, so protocol 2 reads well but is
  // refused here. The length test also catches an empty digest, which all_of alone would pass.
  return frame.protocol == frame_protocol && frame.peer_id == peer_id && frame.sha256.size() == 64 &&
         std::all_of(frame.sha256.begin(), frame.sha256.end(), core::text::is_hex_digit);
}

}  // namespace peer::member_profiles
