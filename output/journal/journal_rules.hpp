#pragma once
// The rules for adding a job and ordering its packets. Both work on the
// journal they are given; callers give a copy and make it live only after
// it was saved (journal_file.hpp).

#include <vector>

#include "core/result.hpp"
#include "output/journal/journal.hpp"

namespace output::journal {

// Takes `job` over, or refuses it and leaves it dropped:
// "Deze nummerkeuze is al verwerkt" when its selection event is the last one
// handled (even with no job left that carries it), "Deze cue bestaat al" for
// a known id or a selection event that a job already carries. At 64 jobs the
// oldest closed job goes; all open gives "Te veel openstaande cues". Then it
// is appended, its event becoming the last handled, and while the journal's
// text would pass its byte limit the oldest closed jobs go too; when only
// open jobs are left and it still does not fit, "Te veel openstaande cues".
// A refusal may leave removals in `journal`; the caller discards it.
[[nodiscard]] core::Result<void> add_job(Journal& journal, Job job);

// Stable by `at_ms`, ascending: packets due at once keep their build order.
void sort_packets(std::vector<Packet>& packets);

}  // namespace output::journal
