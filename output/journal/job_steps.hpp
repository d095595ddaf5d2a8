#pragma once
// The phase changes of jobs, each on the journal it is given: callers pass
// a copy through `change_journal` (journal_file.hpp), so that only a saved
// journal becomes live. No step ever moves a closed job.

#include <cstdint>
#include <string_view>

#include "core/result.hpp"
#include "output/journal/journal.hpp"

namespace output::journal {

// After a restart nothing left open may go out: prepared jobs are
// cancelled ("Voorbereiding vervallen na herstart"), queued and running ones
// uncertain ("App stopte tijdens uitvoering; wordt niet opnieuw verstuurd").
void recover_after_restart(Journal& journal);

// Every open job closes with `error`: "sent" when every packet went out (a
// cue that went out is never called off), "uncertain" when a packet was
// handed over without a reported success (attempted > sent), else
// "cancelled".
void settle_open_jobs(Journal& journal, std::string_view error);

// Every prepared job becomes "cancelled", its error unchanged: a new
// preparation takes the one slot.
void cancel_prepared_jobs(Journal& journal);

// The prepared job `id` becomes "cancelled": "Voorbereiding vervallen" when
// no job has that id, "Cue is al gebruikt; gebruik STOP om uitvoer te
// stoppen" when it is not prepared.
[[nodiscard]] core::Result<void> cancel_job(Journal& journal, std::string_view id);

// The first job `id` becomes "queued" when it is prepared and was made in
// `generation` from `digest` for `song_id`: "Voorbereiding vervallen" when
// there is none, "Voorbereiding is gebruikt of nummer/routes zijn
// veranderd; bereid opnieuw voor" otherwise.
[[nodiscard]] core::Result<void> queue_prepared(Journal& journal, std::string_view id, std::uint64_t generation,
                                                std::string_view digest, std::string_view song_id);

// The sender's progress on job `id`, "Cue ontbreekt" when it is gone:
// "running" with `attempted` = position + 1 before packet `position` goes
// out, `sent` = position + 1 after it went out, "sent" after the last.
[[nodiscard]] core::Result<void> mark_running(Journal& journal, std::string_view id, std::size_t position);
[[nodiscard]] core::Result<void> mark_packet_sent(Journal& journal, std::string_view id, std::size_t position);
[[nodiscard]] core::Result<void> mark_sent(Journal& journal, std::string_view id);

// A job whose sending failed with `error` ends "uncertain" when a packet
// was handed over without a reported success, "failed" when none went out,
// "cancelled" when the rest was left out, and stays "sent" when it is
// recorded so or every packet went out; a job that is gone or was closed
// otherwise changes nothing.
void record_failure(Journal& journal, std::string_view id, std::string_view error);

}  // namespace output::journal
