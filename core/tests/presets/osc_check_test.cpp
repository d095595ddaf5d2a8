/*
 * Holds validate_osc to its limits on lengths, characters, argument count and float values. Each
 * table row changes one otherwise valid message, and the loop compares the answer with the shared
 * refusal text or with the empty text of a pass. Since refusals look alike, the row label is what
 * tells them apart.
 */
#include "core/presets/osc_check.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "test_support.hpp"

namespace core {
namespace {

using testing::message_of;

// This baseline has to pass, as the first row checks; if it failed, the refusing rows would
// succeed whatever they changed. Its value already counts as one argument, so 14 extras make 15,
// which passes, and 15 extras make 16, which does not.
presets::Osc valid_osc() { return presets::Osc{"Mixer", "/ch/1/mix", presets::OscValue{std::int32_t{1}}, {}}; }

// The OSC rules at their limits, each on an otherwise valid message.
TEST(ValidateOsc, Rules) {
  const struct {
    const char* what;
    void (*change)(presets::Osc&);
    bool valid;
  } cases[] = {
      {"valid", [](presets::Osc&) {}, true},
      {"no arguments", [](presets::Osc& o) { o.value.reset(); }, true},
      {"device of 160", [](presets::Osc& o) { o.device = std::string(160, 'd'); }, true},
      {"device of 161", [](presets::Osc& o) { o.device = std::string(161, 'd'); }, false},
      {"empty device", [](presets::Osc& o) { o.device.clear(); }, false},
      {"device with a line feed", [](presets::Osc& o) { o.device = "Mix\ner"; }, false},
      {"address /", [](presets::Osc& o) { o.address = "/"; }, true},
      {"address of 256", [](presets::Osc& o) { o.address = "/" + std::string(255, 'a'); }, true},
      {"address of 257", [](presets::Osc& o) { o.address = "/" + std::string(256, 'a'); }, false},
      {"address without /", [](presets::Osc& o) { o.address = "ch/1"; }, false},
      {"empty address", [](presets::Osc& o) { o.address.clear(); }, false},
      {"space after /", [](presets::Osc& o) { o.address = "/ ch"; }, false},
      {"no-break space",
       [](presets::Osc& o) {
         // The literal is split before the 1 because a hex escape takes in the hex digits that
         // follow it, so \xA01 would be read as one escape.
         o.address =
             "/ch\xC2\xA0"
             "1";
       },
       false},
      {"ideographic space", [](presets::Osc& o) { o.address = "/ch\xE3\x80\x80"; }, false},
      {"tab", [](presets::Osc& o) { o.address = "/ch\t1"; }, false},
      {"15 arguments", [](presets::Osc& o) { o.extra.assign(14, presets::OscValue{std::int32_t{0}}); }, true},
      {"16 arguments", [](presets::Osc& o) { o.extra.assign(15, presets::OscValue{std::int32_t{0}}); }, false},
      {"extra without value",
       [](presets::Osc& o) {
         // One extra is far below the argument limit, so this refusal rests on the missing value
         // alone.
         o.value.reset();
         o.extra.push_back(presets::OscValue{std::int32_t{0}});
       },
       false},
      {"empty string", [](presets::Osc& o) { o.value = presets::OscValue{std::string()}; }, true},
      {"string of 1024", [](presets::Osc& o) { o.value = presets::OscValue{std::string(1024, 's')}; }, true},
      {"string of 1025", [](presets::Osc& o) { o.value = presets::OscValue{std::string(1025, 's')}; }, false},
      {"string with a control character", [](presets::Osc& o) { o.value = presets::OscValue{std::string("a\x7F")}; },
       false},
      {"infinite float", [](presets::Osc& o) { o.value = presets::OscValue{std::numeric_limits<float>::infinity()}; },
       false},
      {"NaN among extras",
       [](presets::Osc& o) { o.extra.push_back(presets::OscValue{std::numeric_limits<float>::quiet_NaN()}); }, false},
      {"largest float", [](presets::Osc& o) { o.value = presets::OscValue{std::numeric_limits<float>::max()}; }, true},
  };
  for (const auto& c : cases) {
    // A fresh message per row keeps one change from leaking into the next.
    auto osc = valid_osc();
    c.change(osc);
    EXPECT_EQ(message_of(presets::validate_osc(osc)), c.valid ? "" : "Ongeldig OSC-bericht") << c.what;
  }
}

}  // namespace
}  // namespace core
