/*
 * Pins the journal's text form from both sides. Journals built in memory go through `journal_json`
 * for exact bytes and a refusal, while hand-written texts go through `journal_from_text`, which
 * must tell a damaged text from one that reads but breaks a validity rule. The hand-written texts
 * grow from shared pieces, so each case spells out only the part it is about. The invalid ones are
 * made by the writer itself, which keeps their form sound and leaves the broken rule as the only
 * reason to refuse them.
 */
#include "output/journal/journal_text.hpp"

#include <gtest/gtest.h>

#include "output/routes/messages.hpp"
#include "output/tests/journal_fixture.hpp"

namespace output::journal {
namespace {

using testing::job;
using testing::uuid;

// Stops after the comma behind `generation`, with the job object still open. A tail must therefore
// supply the remaining members and the closing brace.
constexpr std::string_view job_head =
    R"({"id":"00000000-0000-4000-8000-000000000001","song_id":"s","title":"T","digest":"d","generation":1,)";
// A complete packet without `android`, which is optional when reading the object form.
constexpr std::string_view packet_text =
    R"({"at_ms":0,"route":"r","transport":"osc","host":"127.0.0.1","port":9000,"bytes":[47,0,0,0]})";

// The tail closes its own job; the "]}" added here closes the jobs array and the journal.
std::string file_with(std::string_view job_tail) {
  return std::string(R"({"jobs":[)") + std::string(job_head) + std::string(job_tail) + "]}";
}

// `attempted` and `sent` are both 1 to match the single packet, so the counts stay valid and the
// result hangs on the packet alone. The "]}" here closes the packets array and the job.
std::string file_with_packet(std::string_view packet) {
  return file_with(
      std::string(R"("automatic_event":null,"phase":"sent","attempted":1,"sent":1,"error":"","packets":[)") +
      std::string(packet) + "]}");
}

// The written bytes: members in declared order, `automatic_event` always,
// `android` and `last_selection_event` only when set.
TEST(JournalJson, ExactBytes) {
  // An empty journal still writes `jobs`, since a text without that member is damaged to the
  // reader.
  EXPECT_EQ(*journal_json({}), R"({"jobs":[]})");
  Journal journal;
  Job j = job(1, phase::queued, uuid(9));
  // The first packet's Target sets only a name and a port, so its three empty optionals must
  // appear as null. The second has no Target and no bytes: its `android` member is left out, but
  // `bytes` stays as an empty array.
  j.packets = {{5, "R", "android_midi", core::text::Ipv4{127, 0, 0, 1}, 0, {0xF8}, Target{"K", {}, {}, {}, 1}},
               {7, "S", "osc", core::text::Ipv4{10, 0, 0, 5}, 9000, {}, {}}};
  j.error = "x\"y";
  // The second job keeps the packet the fixture gives it and has no event, which covers
  // `automatic_event` written as null.
  journal.jobs = {j, job(2, phase::prepared)};
  journal.last_selection_event = uuid(9);
  EXPECT_EQ(*journal_json(journal),
            R"({"jobs":[{"id":"00000000-0000-4000-8000-000000000001","song_id":"song-1","title":"Nummer 1",)"
            R"("digest":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","generation":1,)"
            R"("automatic_event":"00000000-0000-4000-8000-000000000009","phase":"queued","attempted":0,"sent":0,)"
            R"("error":"x\"y","packets":[{"at_ms":5,"route":"R","transport":"android_midi","host":"127.0.0.1",)"
            R"("port":0,"bytes":[248],"android":{"ble_name":"K","ble_address":null,"usb_name":null,"usb_id":null,)"
            R"("port":1}},{"at_ms":7,"route":"S","transport":"osc","host":"10.0.0.5","port":9000,"bytes":[]}]},)"
            R"({"id":"00000000-0000-4000-8000-000000000002","song_id":"song-2","title":"Nummer 2",)"
            R"("digest":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","generation":1,)"
            R"("automatic_event":null,"phase":"prepared","attempted":0,"sent":0,"error":"",)"
            R"("packets":[{"at_ms":0,"route":"Synth","transport":"rtp_midi","host":"10.0.0.5","port":5004,)"
            R"("bytes":[144,60,100]}]}],"last_selection_event":"00000000-0000-4000-8000-000000000009"})");
  // Reading the text back must restore an equal journal, so members left out or written as null
  // have to return as unset optionals.
  const auto back = journal_from_text(*journal_json(journal));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, journal);
}

// A text that is not UTF-8 is not written.
TEST(JournalJson, RefusesBrokenText) {
  Journal journal;
  journal.jobs = {job(1, phase::sent)};
  journal.jobs[0].title = "\xC3";
  EXPECT_EQ(journal_json(journal).error().message, messages::journal_unwritable);
}

// Returns a value, so it can't use ASSERT, which needs a void function. A text that reads after
// all is recorded as a failure here, and `damaged` is then returned only to avoid asking a
// successful result for its error.
TextFault fault_of(const std::string& text) {
  const auto r = journal_from_text(text);
  EXPECT_FALSE(r.ok()) << text;
  return r ? TextFault::damaged : r.error();
}

// The reading rules: what makes a file damaged.
TEST(JournalFromText, Damaged) {
  const std::string tail = R"("automatic_event":null,"phase":"sent","attempted":1,"sent":1,"error":"","packets":[)" +
                           std::string(packet_text) + "]}";
  // Numbers are tried just outside their range: 4294967296 is one past 32 bits, 65536 one past the
  // highest port, 256 one past a byte. 1.0 is refused for a count although its value is whole. The
  // last case is the array form with six elements, lacking the place for `android`.
  const std::string cases[] = {
      "",
      "[]",
      R"({"jobs":[]} x)",
      R"({"jobs":[],"jobs":[]})",
      R"({"Jobs":[]})",
      R"({"jobs":[],"extra":1})",
      R"({})",
      R"({"jobs":null})",
      R"({"jobs":[],"last_selection_event":5})",
      file_with(R"("automatic_event":null,"Phase":"sent","attempted":0,"sent":0,"error":"","packets":[]})"),
      file_with(R"("automatic_event":null,"phase":"sent","attempted":0,"sent":0,"error":""})"),
      file_with(R"("automatic_event":null,"phase":"sent","attempted":0,"sent":0,"error":"","packets":[],"x":1})"),
      file_with(
          R"("automatic_event":null,"phase":"sent","phase":"sent","attempted":0,"sent":0,"error":"","packets":[]})"),
      file_with(R"("automatic_event":null,"phase":"sent","attempted":-1,"sent":0,"error":"","packets":[]})"),
      file_with(R"("automatic_event":null,"phase":"sent","attempted":1.0,"sent":0,"error":"","packets":[]})"),
      file_with(R"("automatic_event":null,"phase":"sent","attempted":0,"sent":0,"error":null,"packets":[]})"),
      file_with(R"("automatic_event":7,"phase":"sent","attempted":0,"sent":0,"error":"","packets":[]})"),
      file_with_packet(R"({"at_ms":0.5,"route":"r","transport":"osc","host":"127.0.0.1","port":1,"bytes":[]})"),
      file_with_packet(R"({"at_ms":-1,"route":"r","transport":"osc","host":"127.0.0.1","port":1,"bytes":[]})"),
      file_with_packet(R"({"at_ms":4294967296,"route":"r","transport":"osc","host":"127.0.0.1","port":1,"bytes":[]})"),
      file_with_packet(R"({"at_ms":0,"route":"r","transport":"osc","host":null,"port":1,"bytes":[]})"),
      file_with_packet(R"({"at_ms":0,"route":"r","transport":"osc","host":"127.0.0.01","port":1,"bytes":[]})"),
      file_with_packet(R"({"at_ms":0,"route":"r","transport":"osc","host":"127.0.0.1","port":65536,"bytes":[]})"),
      file_with_packet(R"({"at_ms":0,"route":"r","transport":"osc","host":"127.0.0.1","port":1,"bytes":[256]})"),
      file_with_packet(R"({"at_ms":0,"route":"r","transport":"osc","host":"127.0.0.1","port":1,"bytes":"AA=="})"),
      file_with_packet(R"({"at_ms":0,"route":"r","transport":"osc","host":"127.0.0.1","port":1})"),
      file_with_packet(
          R"({"at_ms":0,"route":"r","transport":"osc","host":"127.0.0.1","port":1,"bytes":[],"android":{"port":99,"x":1}})"),
      file_with_packet(R"([0,"r","osc","127.0.0.1",1,[]])"),
  };
  for (const auto& text : cases) EXPECT_EQ(fault_of(text), TextFault::damaged) << text;
}

// What reads: both record forms, optional members missing or null, white space around.
TEST(JournalFromText, Readable) {
  // The array form holds values by position, so an unset `android` still needs its null as seventh
  // element. The last case takes the highest accepted time, port and byte.
  const std::string cases[] = {
      " {\"jobs\":[]}\n",
      R"({"jobs":[],"last_selection_event":null})",
      R"([[],null])",
      file_with(R"("phase":"sent","attempted":1,"sent":1,"error":"","packets":[)" + std::string(packet_text) + "]}"),
      file_with_packet(R"([0,"r","osc","127.0.0.1",1,[47,0,0,0],null])"),
      file_with_packet(
          R"({"at_ms":4294967295,"route":"r","transport":"osc","host":"127.0.0.1","port":65535,"bytes":[255],"android":null})"),
  };
  for (const auto& text : cases) EXPECT_TRUE(journal_from_text(text).ok()) << text;
}

// The validity rules: readable, but not a journal this program could have made.
TEST(JournalFromText, Invalid) {
  auto text_of = [](Journal j) { return *journal_json(j); };
  // Starts from a valid running job with one packet and one attempt, then applies a single change.
  // Setting `sent` to 2 thus exceeds `attempted` at 1, and setting `attempted` to 2 exceeds the
  // one packet.
  auto one = [&](auto change) {
    Journal j;
    j.jobs = {job(1, phase::running)};
    j.jobs[0].attempted = 1;
    change(j);
    return text_of(j);
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"65 jobs", text_of([] {
         Journal j;
         for (unsigned i = 0; i < 65; ++i) j.jobs.push_back(job(i, phase::sent));
         return j;
       }())},
      {"selection event not a UUID", one([](Journal& j) { j.last_selection_event = "song-1"; })},
      {"job id not a UUID", one([](Journal& j) { j.jobs[0].id = "1"; })},
      {"event not a UUID", one([](Journal& j) { j.jobs[0].automatic_event = "x"; })},
      {"phase in capitals", one([](Journal& j) { j.jobs[0].phase = "Sent"; })},
      {"unknown phase", one([](Journal& j) { j.jobs[0].phase = "done"; })},
      {"sent above attempted", one([](Journal& j) { j.jobs[0].sent = 2; })},
      {"attempted above packets", one([](Journal& j) { j.jobs[0].attempted = 2; })},
      {"1025 packets", one([](Journal& j) { j.jobs[0].packets.assign(1025, testing::packet(0)); })},
  };
  for (const auto& c : cases) EXPECT_EQ(fault_of(c.text), TextFault::invalid) << c.what;

  // 1024 packets is the limit itself and reads; the 1025 above is the first count refused.
  EXPECT_TRUE(journal_from_text(one([](Journal& j) { j.jobs[0].packets.assign(1024, testing::packet(0)); })).ok());
  // UUIDs also pass in braces, with the urn prefix, or as 32 bare hex digits with capitals.
  EXPECT_TRUE(journal_from_text(one([](Journal& j) {
                j.jobs[0].id = "{" + uuid(1) + "}";
                j.jobs[0].automatic_event = "urn:uuid:" + uuid(2);
                j.last_selection_event = "0000000000004000800000000000000A";
              })).ok());
}

}  // namespace
}  // namespace output::journal
