// A datagram on the mDNS port as the responder reads it: the questions of a
// query. A question whose name the query writer can write reads back alone
// as the same question, and the query written from all of them reads back
// as those questions in order (the writer leaves out names it cannot
// write, such as the root).

#include "fuzz/fuzz_support.hpp"
#include "platform/mdns/dns_message.hpp"

namespace {

using platform::mdns::Question;

bool same(const Question& a, const Question& b) { return a.name == b.name && a.type == b.type; }

// The question as written alone and read back; none when it is left out.
std::optional<Question> written_alone(const Question& question) {
  const auto again = platform::mdns::parse_query(platform::mdns::build_query({&question, 1}));
  if (!again || again->questions.empty()) return std::nullopt;
  fuzz::require(again->questions.size() == 1, "one question is written as one");
  return again->questions.front();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto query = platform::mdns::parse_query({data, size});
  if (!query) return 0;
  fuzz::require(size <= platform::mdns::max_message_bytes, "a query over the size limit is refused");
  std::vector<Question> writable;
  for (const auto& question : query->questions)
    if (const auto alone = written_alone(question)) {
      fuzz::require(same(*alone, question), "a written question reads back alike");
      writable.push_back(question);
    }
  const auto again = platform::mdns::parse_query(platform::mdns::build_query(query->questions));
  if (writable.empty()) return 0;
  fuzz::require(again.has_value() && again->questions.size() == writable.size(),
                "the query written holds every writable question");
  for (std::size_t i = 0; i < writable.size(); ++i)
    fuzz::require(same(again->questions[i], writable[i]), "the query written keeps the questions' order");
  return 0;
}
