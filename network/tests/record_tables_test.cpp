// Every record of network whose members are declared in a table, through
// its public reader and writer (core/tests/json/record_table_cases.hpp says
// what is checked).

#include <gtest/gtest.h>

#include "core/tests/json/record_table_cases.hpp"
#include "network/sample_choice/choice.hpp"

namespace network {
namespace {

using core::json::table_cases::reads_as;

const sample_choice::Choice choice{
    1,
    "0123456789abcdef0123456789abcdef",
    {1, "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff", 1'700'000'000'000, 2, "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"},
    5,
    "midi",
    "Toetsen"};

TEST(NetworkRecordTables, EveryTableReadsWhatItWritesAndRefusesBrokenMembers) {
  core::json::table_cases::expect_round_trips({
      {"Choice",
       {sample_choice::choice_text(choice)},
       reads_as(choice, sample_choice::choice_from_value),
       "route",
       "revision",
       nullptr},
  });
}

}  // namespace
}  // namespace network
