// Every record of peer whose members are declared in a table, through its
// public reader and writer (core/tests/json/record_table_cases.hpp says
// what is checked).

#include <gtest/gtest.h>

#include <string>

#include "core/tests/json/record_table_cases.hpp"
#include "peer/config/settings.hpp"
#include "peer/live/frames.hpp"
#include "peer/steps/greeting.hpp"

namespace peer {
namespace {

using core::json::table_cases::reads_as;
using core::json::table_cases::text_of;

const Hello hello{1,
                  "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00",
                  "Drums",
                  17768,
                  std::string(64, 'a'),
                  core::show::StampedPosition{"session-1", 4, {"song-1", "set-1", 2}}};
const Reply reply{hello, true};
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

const live::CueOwnershipFrame cue_frame{1, Ownership{"member-a", {}, true}};
const live::LeadershipFrame leadership_frame{
    1, settings.leadership,
    live::Endpoint{"0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", "Toetsen", Seed{{192, 168, 1, 20}, 17768}}};

// The settings file is read from its text alone.
core::json::table_cases::ReadsAs reads_settings_as(Config expected) {
  return [expected](std::string_view text) -> core::json::Read<bool> {
    CORE_TRY(const auto got, read_settings(text));
    return got == expected;
  };
}

TEST(PeerRecordTables, EveryTableReadsWhatItWritesAndRefusesBrokenMembers) {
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
  });
}

}  // namespace
}  // namespace peer
