// Every record of peer whose members are declared in a table, through its
// public reader and writer (core/tests/json/record_table_cases.hpp says
// what is checked).

#include <gtest/gtest.h>

#include <string>

#include "core/tests/json/record_table_cases.hpp"
#include "core/json/canonical.hpp"
#include "peer/agenda/agenda_frames.hpp"
#include "peer/config/settings.hpp"
#include "peer/live/frames.hpp"
#include "peer/member_profiles/frames.hpp"
#include "peer/member_profiles/reader.hpp"
#include "peer/requests.hpp"
#include "peer/soundcheck/checks.hpp"
#include "peer/steps/greeting.hpp"
#include "peer/support/diagnosis_frame.hpp"

namespace peer {
namespace {

using core::json::Value;
using core::json::table_cases::reads_as;
using core::json::table_cases::text_of;

// Two different ids, so a reader or writer that swaps two id members gives a record that no longer
// compares equal.
const std::string device_a = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string device_b = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";

// Members are filled by position, here and in the samples below, so a change of order in a struct
// must be followed here. The session text is no UUID; that rule belongs to record_peer, not to the
// reader.
const Hello hello{1,
                  "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00",
                  "Drums",
                  17768,
                  std::string(64, 'a'),
                  core::show::StampedPosition{"session-1", 4, {"song-1", "set-1", 2}}};
// Copies hello. Constants in one source file are initialised from top to bottom, so a sample built
// from another must stay below it.
const Reply reply{hello, true};
// The nested ownership and leadership are filled in as well, so their own readers and writers take
// part in the round trip.
const Config settings{
    "Bas",
    std::string(64, 'c'),
    true,
    {Seed{{10, 0, 0, 2}, 17768}},
    true,
    "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff",
    true,
    true,
    Ownership{"member-a", {}, true},
    1,
    Leadership{1, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 5, 2, "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"}};

// The conflict mark is set on purpose: a missing mark reads as false, so a writer that dropped a
// true one is noticed, while a dropped false would not be.
const live::CueOwnershipFrame cue_frame{1, Ownership{"member-a", {}, true}};
// Takes its leadership from settings, so the same record is checked both in the settings text and
// in a live frame.
const live::LeadershipFrame leadership_frame{
    1, settings.leadership,
    live::Endpoint{"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", "Toetsen", Seed{{192, 168, 1, 20}, 17768}}};

// One request and one reply with the same request id and the same two devices. The reply's last
// part is free JSON that must come back unchanged.
const support::Frame diagnosis_frame{
    1,
    {support::Request{"5d2c1b0a-9e8f-4a7b-8c6d-5e4f3a2b1c0d", "app_status", device_a, "Anna", device_b}},
    {support::Reply{"5d2c1b0a-9e8f-4a7b-8c6d-5e4f3a2b1c0d", device_a, device_b, Value{{"protocol", "x"}}}}};

// The confirmed data is a small object that has to come back as it is. The patch time of
// 1'700'000'000'000 does not fit in 32 bits, so a reader that narrowed it would give another
// number and fail the comparison.
const member_profiles::Entry profile_entry{
    "divadi-member-profile-1",
    "band-1",
    "Anna",
    member_profiles::Confirmed{3, Value{{"name", "Anna"}}},
    {member_profiles::Patch{"patch-1", 1'700'000'000'000, 3, "instruments", {"bas", "snaren"}, Value(4), true}}};
// The same entry goes into the disk record and the network frame, which have their own writers and
// readers; a change to Entry therefore touches three rows of the table.
const member_profiles::Disk profile_disk{1, {profile_entry}};
const member_profiles::Frame profile_frame{1, {profile_entry}};
// The digest is 64 characters long, the length of a SHA-256 written in hexadecimal.
const member_profiles::DigestFrame profile_digest{1, device_a, std::string(64, 'e')};

const agenda::Version agenda_version{1, std::string(64, 'd')};

// Checked twice: alone in its own row, and nested as the last member of soundcheck_frame.
const soundcheck::Ack ack{device_b, 7};
const soundcheck::RemoteFrame soundcheck_frame{1, device_a, "Bas", Value{{"v", 1}}, ack};

// A record read from its text alone, by `read(text)`.
template <class R, class Read>
core::json::table_cases::ReadsAs reads_text_as(R expected, Read read) {
  // Expected and read are captured by copy, because the lambda is called after this function has
  // returned.
  return [expected, read](std::string_view text) -> core::json::Read<bool> {
    // A failed read leaves here with its error, so the caller can tell a refused text (an error)
    // from one that was read as another record (false).
    CORE_TRY(const auto got, read(text));
    return got == expected;
  };
}

// Names the settings reader once, since the Config row needs it for two expected values: the
// filled sample and a default Config.
core::json::table_cases::ReadsAs reads_settings_as(Config expected) { return reads_text_as(expected, read_settings); }

TEST(PeerRecordTables, EveryTableReadsWhatItWritesAndRefusesBrokenMembers) {
  // Each row joins a name, the text its writer gave and a reader bound to the same sample. Writers
  // that return text are called directly, the others go through text_of. Likewise readers that
  // take plain text go through reads_text_as and the others through reads_as. A new record with a
  // member table needs a row here.
  core::json::table_cases::expect_round_trips({
      {"Hello", {text_of(hello, write_hello)}, reads_as(hello, read_hello), "digest", "port", nullptr},
      {"Reply", {text_of(reply, write_reply)}, reads_as(reply, read_reply), "hello", "equal", nullptr},
      {"CueOwnershipFrame",
       {text_of(cue_frame, live::write_cue_frame)},
       reads_as(cue_frame, live::read_cue_frame),
       "cue_ownership",
       "ownership",
       nullptr},
      {"LeadershipFrame",
       {text_of(leadership_frame, live::write_leadership_frame)},
       reads_as(leadership_frame, live::read_leadership_frame),
       "show_leadership",
       "endpoint",
       nullptr},
      {"Config", {write_settings(settings)}, reads_settings_as(settings), "", "enabled", reads_settings_as(Config{})},
      {"DiagnosisFrame",
       {text_of(diagnosis_frame, support::write_frame)},
       reads_as(diagnosis_frame, support::read_frame),
       "requests",
       "protocol",
       nullptr},
      {"Entry",
       {member_profiles::entry_json(profile_entry)},
       reads_as(profile_entry, member_profiles::read_entry),
       "member",
       "patches",
       nullptr},
      {"Disk",
       {member_profiles::write_disk(profile_disk)},
       reads_as(profile_disk, member_profiles::read_disk),
       "entries",
       "version",
       nullptr},
      {"ProfileFrame",
       {member_profiles::write_frame(profile_frame)},
       reads_text_as(profile_frame, member_profiles::read_frame),
       "entries",
       "protocol",
       nullptr},
      {"DigestFrame",
       {member_profiles::write_digest_frame(profile_digest)},
       reads_text_as(profile_digest, member_profiles::read_digest_frame),
       "sha256",
       "peer_id",
       nullptr},
      {"Version",
       {agenda::version_text(agenda_version)},
       reads_as(agenda_version, agenda::read_version_record),
       "digest",
       "agenda",
       nullptr},
      {"Ack",
       {core::json::canonical_text(soundcheck::ack_to_json(ack))},
       reads_as(ack, soundcheck::read_ack),
       "run",
       "rev",
       nullptr},
      {"RemoteFrame",
       {text_of(soundcheck_frame, soundcheck::write_frame)},
       reads_as(soundcheck_frame, soundcheck::read_frame),
       "coordinator_peerid",
       "member",
       nullptr},
  });
}

// Requests are only read: each sample is the body a page sends.
TEST(PeerRecordTables, RequestTablesReadTheirBodiesAndRefuseBrokenMembers) {
  const SettingsRequest settings_request{"Bas", true, false, device_a, {"10.0.0.2"}, true};
  // The flags auto_follow and publish have opposite values, so a reader that mixed them up would
  // not give an equal record.
  const JoinRequest join_request{"Bas", "band-code", {"10.0.0.2:17768"}, false, true, device_b};
  // The body's "expected" part is made by ownership_to_value from this same record, so this row
  // also checks that the ownership writer and reader agree.
  const Request transfer_request{device_a, Ownership{"member-a", {}, true}};
  // The mode is kept as its text, and the seed again without a port.
  const ModeRequest mode_request{"follow", "Bas", std::vector<std::string>{"10.0.0.3"}};
  core::json::table_cases::expect_round_trips({
      {"SettingsRequest",
       {R"({"name":"Bas","enabled":true,"publish":false,"follow":")" + device_a +
        R"(","seeds":["10.0.0.2"],"auto_follow":true})"},
       reads_as(settings_request, read_settings_request),
       "seeds",
       "enabled",
       nullptr},
      {"JoinRequest",
       {R"({"name":"Bas","code":"band-code","seeds":["10.0.0.2:17768"],"auto_follow":false,"publish":true,"follow":")" +
        device_b + R"("})"},
       reads_as(join_request, read_join_request),
       "name",
       "code",
       nullptr},
      {"TransferRequest",
       {R"({"to":")" + device_a + R"(","expected":)" +
        core::json::canonical_text(core::records::ownership_to_value(transfer_request.expected)) + "}"},
       reads_as(transfer_request, read_transfer_request),
       "expected",
       "to",
       nullptr},
      {"ModeRequest",
       {R"({"mode":"follow","name":"Bas","seeds":["10.0.0.3"]})"},
       reads_as(mode_request, read_mode_request),
       "mode",
       "seeds",
       nullptr},
  });
}

}  // namespace
}  // namespace peer
