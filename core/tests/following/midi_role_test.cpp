#include "core/following/midi_role.hpp"

#include <gtest/gtest.h>

#include "core/tests/fake_platform_inputs.hpp"

namespace core {
namespace {

const std::string dev_a = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string dev_b = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string dev_c = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";

records::Transfer hand_over(int n, const std::string& from, const std::string& to) {
  const std::string digits = std::to_string(n);
  return {"9e8d7c6b-5a49-4837-a625-" + std::string(12 - digits.size(), '0') + digits, from, to};
}

const records::Ownership at_a{dev_a, {}, false};
const records::Ownership a_to_b{dev_a, {hand_over(1, dev_a, dev_b)}, false};
const records::Ownership a_to_b_to_c{dev_a, {hand_over(1, dev_a, dev_b), hand_over(2, dev_b, dev_c)}, false};
const records::Ownership a_to_c{dev_a, {hand_over(3, dev_a, dev_c)}, false};

records::Ownership in_conflict(records::Ownership o) {
  o.conflict = true;
  return o;
}

// One history continuing the other gives the longer one; histories that
// part ways, other roots and any conflict give the local record in conflict,
// and a conflict stays.
TEST(MidiRole, Merge) {
  const struct {
    const char* what;
    records::Ownership local;
    records::Ownership received;
    records::Ownership merged;
  } cases[] = {
      {"itself", a_to_b, a_to_b, a_to_b},
      {"received one more", a_to_b, a_to_b_to_c, a_to_b_to_c},
      {"local one more", a_to_b_to_c, a_to_b, a_to_b_to_c},
      {"from the root", at_a, a_to_b_to_c, a_to_b_to_c},
      {"parted ways", a_to_b, a_to_c, in_conflict(a_to_b)},
      {"other root", at_a, records::Ownership{dev_b, {}, false}, in_conflict(at_a)},
      {"received conflict spreads", a_to_b, in_conflict(a_to_b_to_c), in_conflict(a_to_b)},
      {"local conflict stays", in_conflict(a_to_b), a_to_b_to_c, in_conflict(a_to_b)},
  };
  for (const auto& c : cases) EXPECT_EQ(following::merge_midi_ownership(c.local, c.received), c.merged) << c.what;
}

// A received record that breaks the ownership rules is not merged at all:
// it can neither take the role over nor block the output with a conflict.
TEST(MidiRole, MergeChecksReceived) {
  records::Ownership forged_chain = a_to_b;
  forged_chain.transfers.push_back(hand_over(4, dev_c, dev_c));
  records::Ownership long_history = at_a;
  std::string holder = dev_a;
  for (int i = 0; i < 129; ++i) {
    const std::string& next = i % 2 == 0 ? dev_b : dev_a;
    long_history.transfers.push_back(hand_over(100 + i, holder, next));
    holder = next;
  }
  const records::Ownership cases[] = {
      records::Ownership{"pc-1", {}, false},
      in_conflict(records::Ownership{"pc-1", {}, false}),
      records::Ownership{dev_a, {hand_over(1, dev_a, "pc-2")}, false},
      records::Ownership{dev_a, {hand_over(1, dev_a, dev_b), hand_over(1, dev_b, dev_a)}, false},
      forged_chain,
      long_history,
  };
  for (const auto& received : cases) EXPECT_EQ(following::merge_midi_ownership(a_to_b, received), a_to_b);
}

// The holder hands the role on with a fresh hand-over id; the giver in the
// record is always this device's own id.
TEST(MidiRole, Transfer) {
  testing::FakeInputs inputs;
  const library::Data device_a = library::first_start_document(dev_a);
  const auto next = following::transfer_midi_role(at_a, device_a, dev_b, inputs);
  ASSERT_TRUE(next.ok()) << next.error().message;
  ASSERT_EQ(next->transfers.size(), 1u);
  EXPECT_EQ(next->transfers[0].from, dev_a);
  EXPECT_EQ(next->transfers[0].to, dev_b);
  EXPECT_TRUE(text::is_uuid_text(next->transfers[0].id));
  EXPECT_EQ(following::midi_role_holder(*next), dev_b);
  EXPECT_FALSE(next->conflict);
  // The record it started from is left as it was.
  EXPECT_TRUE(at_a.transfers.empty());
}

// Only the device that holds the role gives it away, and not while in
// conflict; the ownership check refuses the holder itself as receiver, a
// receiver that is no UUID and the 129th hand-over.
TEST(MidiRole, TransferRefusals) {
  testing::FakeInputs inputs;
  const library::Data device_a = library::first_start_document(dev_a);
  const library::Data device_b = library::first_start_document(dev_b);
  const std::string not_holder = "Alleen het huidige MIDI-apparaat kan de rol overdragen";
  EXPECT_EQ(following::transfer_midi_role(at_a, device_b, dev_c, inputs).error().message, not_holder);
  EXPECT_EQ(following::transfer_midi_role(a_to_b, device_a, dev_c, inputs).error().message, not_holder);
  EXPECT_EQ(following::transfer_midi_role(in_conflict(at_a), device_a, dev_b, inputs).error().message, not_holder);
  EXPECT_EQ(following::transfer_midi_role(at_a, device_a, dev_a, inputs).error().message, "Ongeldige MIDI-overdracht");
  EXPECT_EQ(following::transfer_midi_role(at_a, device_a, "pc-2", inputs).error().message, "Ongeldige MIDI-overdracht");

  records::Ownership full = at_a;
  for (int i = 0; i < 128; ++i) {
    const auto next =
        following::transfer_midi_role(full, i % 2 == 0 ? device_a : device_b, i % 2 == 0 ? dev_b : dev_a, inputs);
    ASSERT_TRUE(next.ok()) << i << ": " << next.error().message;
    full = *next;
  }
  EXPECT_EQ(following::transfer_midi_role(full, device_a, dev_b, inputs).error().message,
            "MIDI-eigenaarschap ongeldig of overdrachtshistorie vol");
}

}  // namespace
}  // namespace core
