/*
 * Compares the JSON built for routes, jobs and sessions with parsed literal text, and checks the
 * lookups that find a record by id and read its name. The inputs are made in the tests and passed
 * straight in, so a failure points at the conversion itself.
 */
#include "output/state/status_records.hpp"

#include <gtest/gtest.h>

#include "output/tests/journal_fixture.hpp"

namespace output {
namespace {

using core::json::Value;
using journal::testing::job;

// Routes as JSON values: null for what is absent, "android" only with a target.
TEST(StatusRecords, Routes) {
  const RouteList routes = {
      {"osc:m", "Mixer", "osc", core::text::Ipv4{192, 168, 1, 20}, 10023, {}, false, {}},
      {"midi:named:U", "Phone", "android_midi", {}, 0, {}, false, Target{{}, {}, {}, {}, 4}},
  };
  EXPECT_EQ(route_json(routes), Value::parse(R"([
    {"broadcast":false,"host":"192.168.1.20","key":"osc:m","name":"Mixer","port":10023,"service":null,"transport":"osc"},
    {"android":{"ble_address":null,"ble_name":null,"port":4,"usb_id":null,"usb_name":null},"broadcast":false,
     "host":null,"key":"midi:named:U","name":"Phone","port":0,"service":null,"transport":"android_midi"}])"));
  EXPECT_EQ(route_json({}), Value::array());
}

// Jobs newest first, cut to the limit.
TEST(StatusRecords, Jobs) {
  std::vector<journal::Job> jobs;
  // Jobs 1 to 20 cut to 8 leave 20 down to 13, so the last entry listed is job 13.
  for (unsigned i = 1; i <= 20; ++i) jobs.push_back(job(i, journal::phase::sent));
  jobs.back().automatic_event = journal::testing::uuid(50);
  // Five packets, three attempted and two sent are all different, so a mix-up between total,
  // attempted and sent would show.
  jobs.back().packets.assign(5, journal::testing::packet(0));
  jobs.back().attempted = 3;
  jobs.back().sent = 2;
  jobs.back().error = "fout";
  const auto listed = status_jobs_json(jobs, 8);
  ASSERT_EQ(listed.size(), 8u);
  EXPECT_EQ(listed[0],
            Value::parse(R"({"attempted":3,"automatic":true,"error":"fout","id":")" + journal::testing::uuid(20) +
                         R"(","phase":"sent","sent":2,"title":"Nummer 20","total":5})"));
  EXPECT_EQ(listed[7]["id"], journal::testing::uuid(13));
  EXPECT_EQ(listed[7]["automatic"], false);
  EXPECT_EQ(status_jobs_json({}, 8), Value::array());
}

// Sessions in table order.
TEST(StatusRecords, Sessions) {
  EXPECT_EQ(session_json({}), Value::array());
  const rtpmidi::DiscoveredSession s[] = {{"A._apple-midi._udp.local.", {10, 0, 0, 1}, 5004}};
  EXPECT_EQ(session_json(s),
            Value::parse(R"([{"host":"10.0.0.1","port":5004,"service":"A._apple-midi._udp.local."}])"));
}

// The lookups that name the cue holder.
TEST(StatusRecords, Lookups) {
  // The float 1.0 stands before the integer 1, so finding Bas proves that the two do not match as
  // ids.
  const auto peers = Value::parse(R"([5, {"name":"x"}, {"id":1.0,"name":"float"}, {"id":1,"name":"Bas"},
                                      {"id":"c"}])");
  const auto& list = peers.get_ref<const core::json::Array&>();
  EXPECT_EQ(json_name(*json_id(list, Value(1))), "Bas");
  EXPECT_EQ(json_id(list, Value()), &list[0]);  // no object: its id counts as null
  // The record with id c is found but has no name, which gives nullopt; an id that no entry has
  // gives a null pointer instead.
  EXPECT_EQ(json_name(*json_id(list, Value("c"))), std::nullopt);
  EXPECT_EQ(json_id(list, Value("d")), nullptr);
  EXPECT_EQ(json_name(Value("Bas")), std::nullopt);
}

}  // namespace
}  // namespace output
