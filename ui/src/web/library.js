// The setlist library of this browser: the browser core's snapshot in the
// storage record "setlist". Every change runs through a fresh core in one
// serial queue per window, on the page's thread or in the core's worker
// (core-host.js); other windows hear of it on the broadcast channel
// "divadi-library".

import { InlineCore } from './core-host.js';
import { generationOf, newerClaim, nextFollower, positionCounts, texts, validStamp } from './storage-rules.js';

const channelName = 'divadi-library';

// An answer of `state` and `request` holds under this key the digest of the
// snapshot it was made of, taken from the record it was read from: a page
// that shows both reads that record (a megabyte at 2,000 songs) only once,
// and the two never stem from different writes.
export const answerDigest = Symbol('answer digest');

// The stored digest, when it still belongs to the record's snapshot.
function storedDigest(record) {
  const stored = record?.digest;
  return stored && stored.generation === generationOf(record) ? stored.value : null;
}

// Whether a job over `record` must digest the snapshot even when it leaves
// it as it is: the record stores no digest that still holds.
const digestUnstored = (record) => storedDigest(record) === null;

// The digest of the snapshot a job over `record` left: the stored one
// while the job left the record's snapshot as it was.
function digestAfter(outcome, record) {
  return (outcome.snapshot === null ? storedDigest(record) : null) ?? outcome.digest;
}

function answered(text, digest) {
  const answer = JSON.parse(text);
  if (digest !== null && answer !== null && typeof answer === 'object') Object.defineProperty(answer, answerDigest, { value: digest });
  return answer;
}

// The digest a write of a job's outcome over `old` stores: the new one
// when the snapshot changed, else the one `old` holds, if it holds one.
function digestToStore(outcome, old, changed) {
  const value = changed ? outcome.digest : storedDigest(old);
  return value === null ? undefined : { value, generation: generationOf(old) + 1 };
}

export class Library {
  #storage;
  #Core;
  #host;
  #queue = Promise.resolve();
  #paused = false;
  #epoch = 0;
  #channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(channelName) : null;
  // The digest (a promise of it) of the snapshot last digested here.
  #digested = { snapshot: null, digest: null };

  // `host` runs the core's jobs (core-host.js): by default on this thread.
  constructor(storage, Core, host = new InlineCore(Core)) {
    this.#storage = storage;
    this.#Core = Core;
    this.#host = host;
    if (this.#channel) this.#channel.onmessage = () => window.dispatchEvent(new Event(channelName));
  }

  // A job of `calls` on a fresh core over `record`'s snapshot (core-jobs.js).
  // A job of no calls that asks for no digest leaves a stored snapshot as it
  // is: a follow that does not count (most of an exchange's) sends no
  // megabyte to the worker for that.
  async #run(record, calls, options = {}) {
    if (record && calls.length === 0 && !options.digest) return { results: [], snapshot: null, digest: null };
    return this.#host.run({ snapshot: record?.snapshot ?? '', calls, ...options });
  }

  // Without a record the core answers of a new library of its own, whose
  // digest stands for no stored one: that answer holds none.
  async state() {
    const record = await this.#storage.get('setlist');
    const outcome = await this.#run(record, [['request', 'state', '{}']], { digest: Boolean(record) && digestUnstored(record) });
    return answered(outcome.results[0], record ? digestAfter(outcome, record) : null);
  }

  // Every state view and exchange asks for the digest, and a fresh core
  // reads the whole snapshot for it (tens of milliseconds at 2,000 songs):
  // a change stores the digest beside its snapshot, under the generation it
  // writes, so that a writer that knows nothing of it (a window still on an
  // older version) leaves it stale rather than wrong.
  async digest() {
    const record = await this.#storage.get('setlist');
    const stored = storedDigest(record);
    if (stored !== null) return stored;
    const snapshot = record?.snapshot ?? '';
    if (this.#digested.snapshot !== snapshot) {
      const digest = this.#run(record, [], { digest: true }).then((outcome) => outcome.digest);
      this.#digested = { snapshot, digest };
      digest.catch(() => {
        if (this.#digested.digest === digest) this.#digested = { snapshot: null, digest: null };
      });
    }
    return this.#digested.digest;
  }

  async raw() {
    const outcome = await this.#run(await this.#storage.get('setlist'), [['raw_store']]);
    return outcome.results[0];
  }

  // Has the core read the stored library and made its view ahead of the
  // page's first call: the core keeps the library it read last and the view
  // texts it made of it, most of a first call at 2,000 songs. The start
  // runs this while it still loads its scripts.
  async warm() {
    const record = await this.#storage.get('setlist');
    if (record) await this.#run(record, [['request', 'state', '{}']], { quiet: true });
  }

  // Queues one change of the library (see #change); a change queued under
  // an older enrolment is refused.
  #mutate(plan) {
    if (this.#paused) return Promise.reject(new Error(texts.enrolling));
    const epoch = this.#epoch;
    const run = this.#queue.then(() => this.#change(plan, epoch));
    this.#queue = run.catch(() => {});
    return run;
  }

  // `plan(old)` names, for the stored record `old`, the core's `calls`,
  // whether the caller reads the digest of the library they leave
  // (`digested`), further `members` of the record to write with the
  // snapshot (none: null) and whether the calls' outcome still `stands`
  // once they ran. The record is read, the job runs and the outcome is
  // written by compare-and-set: a round that another window's write
  // overtook runs again on the newer record. Answers { results, digest }.
  async #change(plan, epoch) {
    if (this.#paused || epoch !== this.#epoch) throw new Error(texts.stalePairing);
    let done = null;
    await this.#storage.update('setlist', async (old) => {
      const { calls, digested = false, members = null, stands = () => true } = plan(old);
      const outcome = await this.#run(old, calls, { digest: digested && digestUnstored(old) });
      if (!stands()) {
        done = { results: [], digest: null, changed: false };
        return old;
      }
      const changed = !old || outcome.snapshot !== null;
      done = { results: outcome.results, digest: digested ? digestAfter(outcome, old) : null, changed };
      if (!changed && !members) return old;
      const snapshot = outcome.snapshot ?? old.snapshot;
      return { ...(old || {}), ...members, snapshot, digest: digestToStore(outcome, old, changed) };
    });
    if (done.changed) {
      this.#channel?.postMessage('changed');
      window.dispatchEvent(new Event(channelName));
    }
    return done;
  }

  async request(path, body) {
    if (path === 'state') return this.state();
    const { results, digest } = await this.#mutate(() => ({ calls: [['request', path, JSON.stringify(body ?? {})]], digested: true }));
    return answered(results[0], digest);
  }

  // `request` of a change whose answer the caller does not read; answers
  // the library's digest after it.
  async apply(path, body) {
    return (await this.#mutate(() => ({ calls: [['apply', path, JSON.stringify(body ?? {})]], digested: true }))).digest;
  }

  // No caller reads the import's answer (the counts and the state view).
  async import(raw) {
    await this.#mutate(() => ({ calls: [['import_store', raw]] }));
  }

  // `import` of a package that the core imports only once it passes the
  // store check; answers as `apply` does.
  async importChecked(raw) {
    return (await this.#mutate(() => ({ calls: [['import_checked', raw]], digested: true }))).digest;
  }

  // Keeps the stored leader claim unless `incoming` is newer; answers the
  // claim that is kept, in canonical form.
  async acceptLeadership(incoming) {
    const claim = JSON.parse(this.#Core.check_leadership(JSON.stringify(incoming)));
    const record = await this.#storage.updateAtOnce('setlist', (old) => {
      if (old?.leadership && !newerClaim(claim, old.leadership)) return old;
      return { ...(old || {}), leadership: claim };
    });
    return record?.leadership ?? claim;
  }

  // Applies a leader's stamped position from `source` while `allowed()`
  // (asked again once the core applied it); answers whether the position
  // changed.
  async follow(source, stamped, allowed) {
    if (!allowed()) return false;
    if (!validStamp(stamped)) throw new Error(texts.positionInvalid);
    const position = JSON.stringify(stamped.position ?? {});
    const { results } = await this.#mutate((old) => {
      const counts = allowed() && positionCounts(old?.follower, source, stamped);
      return {
        calls: counts ? [['follow', position]] : [],
        members: counts ? { follower: nextFollower(old?.follower, source, stamped) } : null,
        stands: () => !counts || allowed(),
      };
    });
    return results[0] ?? false;
  }

  // Pauses changes for a new enrolment and waits for those queued to end.
  async enrollmentPause() {
    this.#paused = true;
    this.#epoch += 1;
    await this.#queue;
  }

  // Takes changes again once an enrolment is over; those queued before the
  // pause stay refused.
  enrollmentResume() {
    this.#paused = false;
  }
}
