// Every record of output whose members are declared in a table, through its
// public reader and writer (core/tests/json/record_table_cases.hpp says
// what is checked).

#include <gtest/gtest.h>

#include <string>

#include "core/tests/json/record_table_cases.hpp"
#include "output/routes/route_reader.hpp"
#include "output/routes/route_writer.hpp"

namespace output {
namespace {

using core::json::table_cases::reads_as;
using core::json::table_cases::reads_item_as;
using core::json::table_cases::text_of;

// Every member differs from its default, so one lost in writing or reading shows up in the
// comparison.
const Target target{"Pedaal", "aa:bb:cc:dd:ee:ff", "Keys USB", "7", 3};
// Host and service are both set to cover every member. validate_routes would refuse that pair, so
// this route suits the reader and writer, not the check.
const Route route{"midi:named:Keys",
                  "Keys",
                  "rtp_midi",
                  core::text::Ipv4{192, 168, 1, 20},
                  5004,
                  "Keys._apple-midi._udp.local.",
                  true,
                  target};

std::string routes_text(const Route& r) {
  // routes_json writes a list, so the brackets around the single route are cut off: "[{}]" has 4
  // characters, and 2 of them from index 1 give "{}".
  const auto text = routes_json({r});
  return text->substr(1, text->size() - 2);
}

TEST(OutputRecordTables, EveryTableReadsWhatItWritesAndRefusesBrokenMembers) {
  core::json::table_cases::expect_round_trips({
      {"Route", {routes_text(route)}, reads_item_as(route, parse_routes), "key", "port", nullptr},
      {"Target",
       {text_of(target, [](std::string& out, const Target& t) { target_json(t, out); })},
       reads_as(target, target_from_value),
       "",
       "usb_id",
       reads_as(Target{}, target_from_value)},
  });
}

}  // namespace
}  // namespace output
