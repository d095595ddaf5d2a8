// Every record of peer whose members are declared in a table, through its
// public reader and writer (core/tests/json/record_table_cases.hpp says
// what is checked).

#include <gtest/gtest.h>

#include <string>

#include "core/tests/json/record_table_cases.hpp"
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

TEST(PeerRecordTables, EveryTableReadsWhatItWritesAndRefusesBrokenMembers) {
  core::json::table_cases::expect_round_trips({
      {"Hello", {text_of(hello, write_hello)}, reads_as(hello, read_hello), "digest", "port", nullptr},
      {"Reply", {text_of(reply, write_reply)}, reads_as(reply, read_reply), "hello", "equal", nullptr},
  });
}

}  // namespace
}  // namespace peer
