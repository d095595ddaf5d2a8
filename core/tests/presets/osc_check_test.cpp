#include "core/presets/osc_check.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "test_support.hpp"

namespace core {
namespace {

using testing::message_of;

Osc valid_osc() { return Osc{"Mixer", "/ch/1/mix", OscValue{std::int32_t{1}}, {}}; }

// The OSC rules at their limits, each on an otherwise valid message.
TEST(ValidateOsc, Rules) {
  const struct {
    const char* what;
    void (*change)(Osc&);
    bool valid;
  } cases[] = {
      {"valid", [](Osc&) {}, true},
      {"no arguments", [](Osc& o) { o.value.reset(); }, true},
      {"device of 160", [](Osc& o) { o.device = std::string(160, 'd'); }, true},
      {"device of 161", [](Osc& o) { o.device = std::string(161, 'd'); }, false},
      {"empty device", [](Osc& o) { o.device.clear(); }, false},
      {"device with a line feed", [](Osc& o) { o.device = "Mix\ner"; }, false},
      {"address /", [](Osc& o) { o.address = "/"; }, true},
      {"address of 256", [](Osc& o) { o.address = "/" + std::string(255, 'a'); }, true},
      {"address of 257", [](Osc& o) { o.address = "/" + std::string(256, 'a'); }, false},
      {"address without /", [](Osc& o) { o.address = "ch/1"; }, false},
      {"empty address", [](Osc& o) { o.address.clear(); }, false},
      {"space after /", [](Osc& o) { o.address = "/ ch"; }, false},
      {"no-break space", [](Osc& o) { o.address = "/ch\xC2\xA0" "1"; }, false},
      {"ideographic space", [](Osc& o) { o.address = "/ch\xE3\x80\x80"; }, false},
      {"tab", [](Osc& o) { o.address = "/ch\t1"; }, false},
      {"15 arguments", [](Osc& o) { o.extra.assign(14, OscValue{std::int32_t{0}}); }, true},
      {"16 arguments", [](Osc& o) { o.extra.assign(15, OscValue{std::int32_t{0}}); }, false},
      {"extra without value",
       [](Osc& o) {
         o.value.reset();
         o.extra.push_back(OscValue{std::int32_t{0}});
       },
       false},
      {"empty string", [](Osc& o) { o.value = OscValue{std::string()}; }, true},
      {"string of 1024", [](Osc& o) { o.value = OscValue{std::string(1024, 's')}; }, true},
      {"string of 1025", [](Osc& o) { o.value = OscValue{std::string(1025, 's')}; }, false},
      {"string with a control character", [](Osc& o) { o.value = OscValue{std::string("a\x7F")}; }, false},
      {"infinite float", [](Osc& o) { o.value = OscValue{std::numeric_limits<float>::infinity()}; }, false},
      {"NaN among extras",
       [](Osc& o) { o.extra.push_back(OscValue{std::numeric_limits<float>::quiet_NaN()}); }, false},
      {"largest float", [](Osc& o) { o.value = OscValue{std::numeric_limits<float>::max()}; }, true},
  };
  for (const auto& c : cases) {
    auto osc = valid_osc();
    c.change(osc);
    EXPECT_EQ(message_of(validate_osc(osc)), c.valid ? "" : "Ongeldig OSC-bericht") << c.what;
  }
}

}  // namespace
}  // namespace core
