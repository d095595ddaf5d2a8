/*
 * Connects the sample choice rules to the frame exchange: the frame sent carries what apply_choice
 * returns, and the frame received goes to exchange. Its JSON is written and read by hand here, not
 * through a record table, so the writer, the reader and the shape constants have to be changed
 * together.
 */
#include "peer/live/sample_source_step.hpp"

#include <array>

#include "core/json/object_text.hpp"
#include "network/sample_choice/store.hpp"
#include "network/wire/typed.hpp"
#include "peer/live/exchange_step.hpp"
#include "peer/live/messages.hpp"
#include "peer/live/sample_source.hpp"

namespace peer {
namespace {

namespace json = core::json;
namespace sc = network::sample_choice;

// The reader addresses members by their position in this array, 0 for the protocol number and 1
// for the choice, so a reordering must be carried through there.
constexpr std::array<std::string_view, 2> frame_names{"sample_source", "choice"};
constexpr json::RecordShape frame_shape{"SampleSourceFrame", frame_names, json::Unknown::refuse, 2};

class SampleSourceStep final : public live::ExchangeStep {
 protected:
  core::Result<std::string> own_frame(SessionRun& run) override {
    PeerShared& band = run.context.parts.band;
    SampleSourceFrame frame;
    {
      // The band-state lock stays held through apply_choice, which may write the choice file, and
      // is released before the frame is written out. If storing fails, begin fails too and no
      // frame is queued.
      CORE_TRY(auto state, lock_band_state(band, run.context.link_generation));
      CORE_TRY(frame.choice, sample_source::apply_choice(band, *state));
    }
    return write_sample_source_frame(frame);
  }

  bool read(std::string_view text) override {
    auto frame = network::wire::parse_record(text, read_sample_source_frame);
    if (!frame) return false;
    received_ = std::move(*frame);
    return true;
  }

  core::Result<void> apply(SessionRun& run) override {
    // The reader lets through any number from 0 to 255, so a peer with protocol 2 gets this
    // message and is not taken for an unreadable frame.
    if (received_.sample_source != 1) return core::fail(std::string(live::messages::sample_protocol_unknown));
    if (!received_.choice) return core::ok();
    // The Stored result is dropped on purpose of control flow: a choice that exchange left
    // unchanged ends the step as successfully as one it stored.
    CORE_CHECK(
        sample_source::exchange(run.context.parts.band, run.context.link_generation, std::move(*received_.choice)));
    return core::ok();
  }

 private:
  SampleSourceFrame received_;
};

}  // namespace

std::string write_sample_source_frame(const SampleSourceFrame& frame) {
  std::string out;
  json::ObjectText o(out);
  o.number("sample_source", frame.sample_source);
  // The choice's own JSON text is appended as it is, and an absent choice is written as null, so
  // the member is present in each frame.
  if (frame.choice) o.member("choice") += sc::choice_text(*frame.choice);
  else o.member("choice") += "null";
  o.close();
  return out;
}

json::Read<SampleSourceFrame> read_sample_source_frame(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, frame_shape, notes));
  SampleSourceFrame frame;
  // The range makes the cast below lossless: 256 is a read error and does not wrap round to 0.
  CORE_TRY(const auto protocol, r.unsigned_number(0, 255));
  frame.sample_source = static_cast<std::uint8_t>(protocol);
  CORE_TRY(frame.choice, r.optional_nested<sc::Choice>(1, sc::choice_from_value));
  return frame;
}

std::unique_ptr<SessionStep> make_sample_source_step() { return std::make_unique<SampleSourceStep>(); }

}  // namespace peer
