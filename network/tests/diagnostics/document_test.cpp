#include "network/diagnostics/document.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "network/diagnostics/app_report.hpp"
#include "network/diagnostics/snapshot.hpp"

namespace network::diagnostics {
namespace {

using core::json::Value;

Value read(std::string_view text) { return core::json::read(text, 1 << 20).value(); }

TEST(AppReport, KeepsOnlyTheFixedMembers) {
  const Value bare = *sanitize_app_report(Value{{"app", "zezododa"}});
  EXPECT_EQ(bare, read(R"({"app":"zezododa","version":null,"latest_version":null,"platform":null,
      "available":false,"network":{},"mixer":{},"recorder":{},"mirl":{},"logs":[]})"));

  Value logs = Value::array();
  for (int i = 0; i < 35; ++i) logs.push_back("regel " + std::to_string(i));
  logs.push_back(7);
  logs.push_back("\x01\x02");
  const Value raw = read(R"({"app":"mixlane","version":"01.002.3","latest_version":"0.9","platform":"Windows",
      "available":"true","extra":"weg","network":{"wifi":true,"requests_today":-1,"bytes_today":1152921504606846976,
      "direct_internet":1,"extra":true},"mixer":{"model":"abcdefghijabcdefghijabcdefghijabcdefghij","connected":1},
      "mirl":{"role":"Beheer","status":"ok"},"recorder":{"prepared":false,"last_error":5}})");
  Value with_logs = raw;
  with_logs["logs"] = logs;
  const Value report = *sanitize_app_report(with_logs);
  EXPECT_EQ(report["version"], "01.002.3");
  EXPECT_TRUE(report["latest_version"].is_null());
  EXPECT_TRUE(report["platform"].is_null());
  EXPECT_EQ(report["available"], false);
  EXPECT_FALSE(report.contains("extra"));
  EXPECT_EQ(report["network"], read(R"({"wifi":true,"bytes_today":9007199254740991})"));
  EXPECT_EQ(report["mixer"], read(R"({"model":"[weggefilterd]"})"));
  EXPECT_EQ(report["mirl"], read(R"({"status":"ok"})"));
  EXPECT_EQ(report["recorder"], read(R"({"prepared":false})"));
  ASSERT_EQ(report["logs"].size(), 30u);
  EXPECT_EQ(report["logs"][0], "regel 5");
  EXPECT_EQ(report["logs"][29], "regel 34");

  EXPECT_EQ(sanitize_app_report(read(R"({"app":"recorder","mirl":{"role":"member"}})"))->at("mirl"),
            read(R"({"role":"member"})"));
  for (const char* refused : {R"({"app":"brug"})", R"({"version":"0.9.56"})", R"("zezododa")"})
    EXPECT_EQ(sanitize_app_report(read(refused)).error().message, "Onbekende diagnose-app") << refused;
}

TEST(AppReport, ChecksVersions) {
  for (const char* kept : {"0.9.56", "01.002.3", "4294967295.0.0"}) EXPECT_EQ(checked_version(kept), kept);
  for (const char* dropped : {"0.9", "1.2.3.4", "1..3", "0.9.56-beta", " 0.9.56", "+1.2.3", "4294967296.0.0",
                              "0000000000000000000000000001.2.3"})
    EXPECT_TRUE(checked_version(dropped).is_null()) << dropped;
  EXPECT_TRUE(checked_version(Value(1)).is_null());
}

TEST(BandStatus, KeepsTheBandsMembersFromTheFirstFifteen) {
  Value many = Value::array();
  for (int i = 0; i < 20; ++i) many.push_back(Value{{"member", "Anna"}, {"app", "mixlane"}, {"version", "1.0.0"}});
  EXPECT_EQ(sanitize_band_status(Value{{"outdated", many}})["outdated"].size(), 15u);

  Value late = Value::array();
  for (int i = 0; i < 15; ++i) late.push_back(Value{{"member", "Onbekend"}, {"app", "mixlane"}});
  late.push_back(Value{{"member", "Anna"}, {"app", "mixlane"}});
  EXPECT_TRUE(sanitize_band_status(Value{{"outdated", late}})["outdated"].empty());

  EXPECT_EQ(sanitize_band_status(Value("band")), read(R"({"role":null,"outdated":[]})"));
  EXPECT_EQ(sanitize_band_status(read(R"({"online_count":2,"unknown_count":1.5,"role":"leader","x":1,
      "outdated":[{"member":"Bram","app":"recorder","version":"x","note":"weg"}]})")),
            read(R"({"online_count":2,"role":"leader",
                "outdated":[{"member":"Bram","app":"recorder","version":null}]})"));
}

TEST(Diagnosis, BuildsTheDocument) {
  const Value apps = read(R"([{"app":"zezododa"},{"app":"mixlane"},{"app":"recorder"},{"app":"zezododa"}])");
  const Value document = *build_diagnosis("Anna", apps, std::nullopt, 1'700'000'000);
  EXPECT_EQ(document["protocol"], "divadi-diagnose-1");
  EXPECT_EQ(document["member"], "Anna");
  EXPECT_EQ(document["generated_at"], 1'700'000'000);
  EXPECT_EQ(document["apps"].size(), 3u);
  EXPECT_FALSE(document.contains("band"));
  EXPECT_TRUE(snapshot_document(document).ok());

  EXPECT_EQ((*build_diagnosis("anna", apps, Value(), 0))["member"], "");
  EXPECT_EQ((*build_diagnosis("Anna", apps, Value(), 0))["band"], read(R"({"role":null,"outdated":[]})"));
  EXPECT_TRUE((*build_diagnosis("Anna", Value::array(), std::nullopt, 0))["apps"].empty());
  EXPECT_EQ(build_diagnosis("Anna", read(R"([{"app":"zezododa"},{"app":"brug"}])"), std::nullopt, 0).error().message,
            "Onbekende diagnose-app");
}

// Every pass takes the oldest line of each app, so equal lists stay equal
// and the newest lines are the ones kept.
TEST(Diagnosis, TrimsOldestLinesUntilItFits) {
  Value apps = Value::array();
  for (const char* app : {"zezododa", "mixlane", "recorder"}) {
    Value logs = Value::array();
    for (int i = 0; i < 30; ++i) {
      std::string line = std::to_string(i);
      while (line.size() < 290) line += " ja";
      logs.push_back(line);
    }
    apps.push_back(Value{{"app", app}, {"logs", logs}});
  }
  const Value document = *build_diagnosis("Bram", apps, std::nullopt, 0);
  EXPECT_LE(core::json::canonical_text(document).size(), diagnosis_limit);
  const auto kept = document["apps"][0]["logs"].size();
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 30u);
  for (const Value& app : document["apps"]) {
    EXPECT_EQ(app["logs"].size(), kept);
    EXPECT_EQ(app["logs"].back().get<std::string>().substr(0, 3), "29 ");
  }
}

}  // namespace
}  // namespace network::diagnostics
