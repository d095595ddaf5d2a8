/*
 * Turns a journal into JSON text and back. Writing checks that every text is UTF-8 and then
 * appends members in a fixed order; reading goes from document to journal to job to packet, each
 * level opened through its record shape, and checks the validity rules once everything is read.
 * The field enums are the link between the shapes' names and the readers. The bytes made here must
 * match those that kept_texts.cpp assembles from single job texts.
 */
#include "output/journal/journal_text.hpp"

#include <array>

#include "core/json/object_text.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/u8_list.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/routes/route_reader.hpp"
#include "output/routes/route_writer.hpp"

namespace output::journal {
namespace {

using core::json::Annotations;
using core::json::Read;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Value;

// Every record here is complete in its array form: nothing may be left off.
constexpr std::array<std::string_view, 2> journal_names = {"jobs", "last_selection_event"};
// The last value is the number of members the array form must hold; here it is all of them.
constexpr RecordShape journal_shape{"Journal", journal_names, core::json::Unknown::refuse, journal_names.size()};
constexpr std::array<std::string_view, 11> job_names = {"id",         "song_id",         "title",  "digest",
                                                        "generation", "automatic_event", "phase",  "attempted",
                                                        "sent",       "error",           "packets"};
constexpr RecordShape job_shape{"Job", job_names, core::json::Unknown::refuse, job_names.size()};
constexpr std::array<std::string_view, 7> packet_names = {"at_ms", "route", "transport", "host",
                                                          "port",  "bytes", "android"};
constexpr RecordShape packet_shape{"Packet", packet_names, core::json::Unknown::refuse, packet_names.size()};

// Positions in packet_names, handed to the record reader in place of names. A name added or moved
// there must be added or moved here too, or a field is read from another member.
enum PacketField : std::size_t { at_ms, route, transport, host, port, bytes, android };
// Positions in job_names, in the same order; `phase_name` stands for the member "phase".
enum JobField : std::size_t {
  id,
  song_id,
  title,
  digest,
  generation,
  automatic_event,
  phase_name,
  attempted,
  sent,
  error,
  packets
};
// Positions in journal_names, in the same order.
enum JournalField : std::size_t { jobs, last_selection_event };

bool all_utf8(std::initializer_list<std::string_view> texts) {
  for (auto t : texts)
    if (!core::text::utf8::is_valid(t)) return false;
  return true;
}

// The hot spot of every save: a journal near its limit holds some 20,000
// packets, so their keys go in as literal text rather than through the
// general member writer. Same bytes as ObjectText would give.
void append_packet(std::string& out, const Packet& p) {
  out += "{\"at_ms\":";
  core::json::append_unsigned(out, p.at_ms);
  out += ",\"route\":";
  core::json::append_string(out, p.route);
  out += ",\"transport\":";
  core::json::append_string(out, p.transport);
  out += ",\"host\":\"";
  // Writes the parts of the host as decimal numbers with dots between them; the quotes around them
  // are part of the literals before and after. Digits and dots need no escaping.
  for (std::size_t i = 0; i < p.host.size(); ++i) {
    if (i > 0) out.push_back('.');
    core::json::append_unsigned(out, p.host[i]);
  }
  out += "\",\"port\":";
  core::json::append_unsigned(out, p.port);
  out += ",\"bytes\":[";
  // Bytes go out as plain numbers: 0, 127 and 255 become [0,127,255].
  for (std::size_t i = 0; i < p.bytes.size(); ++i) {
    if (i > 0) out.push_back(',');
    core::json::append_unsigned(out, p.bytes[i]);
  }
  out.push_back(']');
  // Without a target the key is left out altogether, not written as null.
  if (p.android) {
    out += ",\"android\":";
    target_json(*p.android, out);
  }
  out.push_back('}');
}

// The member order is part of the format, and TextSize and the kept texts both rely on this one
// function for a job's bytes. A missing event is written as null here, whereas the journal's own
// last event is left out when there is none.
void append_job(std::string& out, const Job& j) {
  core::json::ObjectText object(out);
  object.text("id", j.id);
  object.text("song_id", j.song_id);
  object.text("title", j.title);
  object.text("digest", j.digest);
  object.number("generation", j.generation);
  object.text_or_null("automatic_event", j.automatic_event);
  object.text("phase", j.phase);
  object.number("attempted", j.attempted);
  object.number("sent", j.sent);
  object.text("error", j.error);
  // append_packet writes straight into the same buffer, so no packet gets a string of its own.
  core::json::append_array(object.member("packets"), j.packets, append_packet);
  object.close();
}

Read<Packet> packet_from_value(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto record, RecordReader::open(value, packet_shape, notes));
  Packet p;
  // The reader is given the largest 32-bit value as its bound, so the narrowing on the next line
  // loses nothing.
  CORE_TRY(const auto due, record.unsigned_number(at_ms, UINT32_MAX));
  p.at_ms = static_cast<std::uint32_t>(due);
  CORE_TRY(p.route, record.text(route));
  CORE_TRY(p.transport, record.text(transport));
  CORE_TRY(p.host, host_member(record, host));
  CORE_TRY(p.port, port_member(record, port));
  CORE_TRY(p.bytes, record.nested<std::vector<std::uint8_t>>(bytes, core::json::u8_list_from_value));
  CORE_TRY(p.android, android_member(record, android));
  return p;
}

Read<Job> job_from_value(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto record, RecordReader::open(value, job_shape, notes));
  Job j;
  CORE_TRY(j.id, record.text(id));
  CORE_TRY(j.song_id, record.text(song_id));
  CORE_TRY(j.title, record.text(title));
  CORE_TRY(j.digest, record.text(digest));
  CORE_TRY(j.generation, record.unsigned_number(generation));
  CORE_TRY(j.automatic_event, record.optional_text(automatic_event));
  CORE_TRY(j.phase, record.text(phase_name));
  CORE_TRY(j.attempted, record.unsigned_number(attempted));
  CORE_TRY(j.sent, record.unsigned_number(sent));
  CORE_TRY(j.error, record.text(error));
  // The packet list is built as a plain vector and then becomes the job's shared PacketList.
  CORE_TRY(j.packets, record.nested<std::vector<Packet>>(packets, [](const Value& v, const Annotations* n) {
    return core::json::list_from_value<Packet>(v, n, packet_from_value, "packets");
  }));
  return j;
}

// Checks form only. Counts, UUIDs and phases are left to valid_journal, so that a readable but
// wrong journal is reported as invalid and not as damaged.
Read<Journal> read_journal(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto record, RecordReader::open(value, journal_shape, notes));
  Journal journal;
  CORE_TRY(journal.jobs, record.nested<std::vector<Job>>(jobs, [](const Value& v, const Annotations* n) {
    return core::json::list_from_value<Job>(v, n, job_from_value, "jobs");
  }));
  CORE_TRY(journal.last_selection_event, record.optional_text(last_selection_event));
  return journal;
}

bool optional_uuid(const std::optional<std::string>& text) { return !text || core::text::is_uuid_text(*text); }

// The counters must nest: with 5 packets, 3 attempted and 2 sent pass, while 4 sent of 3 attempted
// or 6 attempted do not. Two jobs with the same id are not looked for here; add_job refuses them
// when a job is added.
bool valid_job(const Job& j) {
  return core::text::is_uuid_text(j.id) && optional_uuid(j.automatic_event) && j.packets.size() <= max_job_packets &&
         j.sent <= j.attempted && j.attempted <= j.packets.size() && is_phase_name(j.phase);
}

bool valid_journal(const Journal& journal) {
  if (!optional_uuid(journal.last_selection_event) || journal.jobs.size() > max_journal_jobs) return false;
  for (const auto& j : journal.jobs)
    if (!valid_job(j)) return false;
  return true;
}

}  // namespace

// Covers every text member of a job and its packets; the remaining members are numbers and cannot
// break the encoding. The strings made by value_or live until the whole condition is evaluated, so
// the views of them stay valid during the check.
bool is_writable(const Job& j) {
  if (!all_utf8({j.id, j.song_id, j.title, j.digest, j.automatic_event.value_or(""), j.phase, j.error})) return false;
  for (const auto& p : j.packets) {
    if (!all_utf8({p.route, p.transport})) return false;
    if (p.android && !all_utf8({p.android->ble_name.value_or(""), p.android->ble_address.value_or(""),
                                p.android->usb_name.value_or(""), p.android->usb_id.value_or("")}))
      return false;
  }
  return true;
}

// Does not check the encoding itself. KeptJobTexts calls is_writable before it asks for a text.
std::string job_json(const Job& job) {
  std::string out;
  append_job(out, job);
  return out;
}

core::Result<std::string> journal_json(const Journal& journal) {
  // All texts are checked before the first byte is written, so a refusal never leaves half a
  // journal behind.
  for (const auto& j : journal.jobs)
    if (!is_writable(j)) return core::fail(std::string(messages::journal_unwritable));
  if (!all_utf8({journal.last_selection_event.value_or("")}))
    return core::fail(std::string(messages::journal_unwritable));
  // Room for the usual packet, so that a journal near its limit is written
  // without growing the buffer on the way.
  std::size_t packets = 0;
  for (const auto& j : journal.jobs) packets += j.packets.size();
  std::string out;
  // An estimate, not a limit: 2 jobs with 10 packets in all reserve 128 + 1,024 + 1,280 = 2,432
  // bytes, and a longer text still grows the buffer.
  out.reserve(128 + journal.jobs.size() * 512 + packets * 128);
  core::json::ObjectText object(out);
  core::json::append_array(object.member("jobs"), journal.jobs, append_job);
  // Left out when there is none. KeptJobTexts::write builds its tail by the same rule, and the two
  // must change together.
  if (journal.last_selection_event) object.text("last_selection_event", *journal.last_selection_event);
  object.close();
  return out;
}

core::Expected<Journal, TextFault> journal_from_text(std::string_view text) {
  // The notes the reader made beside the value go down with it through every level, so each record
  // is opened with them.
  auto document = core::json::read_document(text, max_journal_bytes);
  if (!document) return core::unexpected(TextFault::damaged);
  auto journal = read_journal(document->value, &document->notes);
  if (!journal) return core::unexpected(TextFault::damaged);
  // Runs only on a fully read journal. The two faults stay apart because load gives each its own
  // message.
  if (!valid_journal(*journal)) return core::unexpected(TextFault::invalid);
  return std::move(journal).value();
}

}  // namespace output::journal
