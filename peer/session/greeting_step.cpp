#include "network/wire/typed.hpp"
#include "peer/session/greeting_exchange.hpp"
#include "peer/session/opening_steps.hpp"

namespace peer {
namespace {

std::string hello_text(const Hello& hello) {
  std::string text;
  write_hello(text, hello);
  return text;
}

std::string reply_text(const Reply& reply) {
  std::string text;
  write_reply(text, reply);
  return text;
}

// The dialer greets first; the answerer checks the dialer's `Hello` before it
// builds or sends anything, so a refused peer gets no reply at all.
class GreetingStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) override {
    if (!run.context.initiator) return StepState::waiting;
    CORE_TRY(const Hello own, build_hello(run.context));
    out.push_back(hello_text(own));
    return StepState::waiting;
  }

  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) override {
    if (run.context.initiator) {
      CORE_TRY(Reply reply, network::wire::parse_record(text, read_reply));
      CORE_CHECK(check_hello(run.context, reply.hello));
      run.peer_hello = std::move(reply.hello);
      // Taken as received: the answerer alone compares the digests.
      run.equal = reply.equal;
      return StepState::done;
    }
    CORE_TRY(Hello peer, network::wire::parse_record(text, read_hello));
    CORE_CHECK(check_hello(run.context, peer));
    CORE_TRY(Hello own, build_hello(run.context));
    run.equal = peer.digest == own.digest;
    run.peer_hello = std::move(peer);
    out.push_back(reply_text(Reply{std::move(own), run.equal}));
    return StepState::done;
  }
};

}  // namespace

std::unique_ptr<SessionStep> make_greeting_step() { return std::make_unique<GreetingStep>(); }

}  // namespace peer
