// The setlist library of this browser: the browser core's snapshot in the
// storage record "setlist". Every change runs through a fresh core in one
// serial queue per window; other windows hear of it on the broadcast
// channel "divadi-library".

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

// The digest of `core`'s snapshot, the one `record` stores while the core
// still holds the record's own snapshot.
function digestOf(core, record) {
  const stored = core.snapshot() === record?.snapshot ? storedDigest(record) : null;
  return stored ?? core.digest();
}

function answered(text, digest) {
  const answer = JSON.parse(text);
  if (digest !== null && answer !== null && typeof answer === 'object') Object.defineProperty(answer, answerDigest, { value: digest });
  return answer;
}

// The digest a write of `core`'s snapshot over `old` stores: the new one
// when the snapshot changed, else the one `old` holds, if it holds one.
function digestToStore(core, old, changed) {
  const value = changed ? core.digest() : storedDigest(old);
  return value === null ? undefined : { value, generation: generationOf(old) + 1 };
}

export class Library {
  #storage;
  #Core;
  #queue = Promise.resolve();
  #paused = false;
  #epoch = 0;
  #channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(channelName) : null;
  // The digest of the snapshot last digested in this window.
  #digested = { snapshot: null, digest: null };

  constructor(storage, Core) {
    this.#storage = storage;
    this.#Core = Core;
    if (this.#channel) this.#channel.onmessage = () => window.dispatchEvent(new Event(channelName));
  }

  // `use(core)` on a fresh core over `record`'s snapshot, without the queue.
  #over(record, use) {
    const core = new this.#Core(record?.snapshot ?? '');
    try {
      return use(core);
    } finally {
      core.free();
    }
  }

  async #read(use) {
    return this.#over(await this.#storage.get('setlist'), use);
  }

  // Without a record the core answers of a new library of its own, whose
  // digest stands for no stored one: that answer holds none.
  async state() {
    const record = await this.#storage.get('setlist');
    return this.#over(record, (core) => answered(core.request('state', '{}'), record ? digestOf(core, record) : null));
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
      this.#digested = { snapshot, digest: this.#over(record, (core) => core.digest()) };
    }
    return this.#digested.digest;
  }

  raw() {
    return this.#read((core) => core.raw_store());
  }

  // Runs `operation(core, record)` as one change of the library; answers its
  // result. `members(record, result)`, when given, answers further members
  // of the record to write with the snapshot (none: null). A change queued
  // under an older enrolment is refused.
  mutate(operation, members = () => null) {
    if (this.#paused) return Promise.reject(new Error(texts.enrolling));
    const epoch = this.#epoch;
    const run = this.#queue.then(() => this.#change(operation, members, epoch));
    this.#queue = run.catch(() => {});
    return run;
  }

  // `mutate` of `operation(core)`; answers its result beside the digest of
  // the library it left, so that a caller showing or reporting both need
  // not read the record (megabytes) back for the digest.
  #mutateDigested(operation) {
    return this.mutate((core, old) => ({ result: operation(core), digest: digestOf(core, old) }));
  }

  async #change(operation, members, epoch) {
    if (this.#paused || epoch !== this.#epoch) throw new Error(texts.stalePairing);
    let result;
    let changed = false;
    await this.#storage.updateAtOnce('setlist', (old) => {
      const core = new this.#Core(old?.snapshot ?? '');
      try {
        result = operation(core, old);
        const snapshot = core.snapshot();
        const extra = members(old, result);
        changed = !old || snapshot !== old.snapshot;
        if (!changed && !extra) return old;
        return { ...(old || {}), ...extra, snapshot, digest: digestToStore(core, old, changed) };
      } finally {
        core.free();
      }
    });
    if (changed) {
      this.#channel?.postMessage('changed');
      window.dispatchEvent(new Event(channelName));
    }
    return result;
  }

  async request(path, body) {
    if (path === 'state') return this.state();
    const { result, digest } = await this.#mutateDigested((core) => core.request(path, JSON.stringify(body ?? {})));
    return answered(result, digest);
  }

  // `request` of a change whose answer the caller does not read; answers
  // the library's digest after it.
  async apply(path, body) {
    return (await this.#mutateDigested((core) => core.apply(path, JSON.stringify(body ?? {})))).digest;
  }

  // No caller reads the import's answer (the counts and the state view).
  async import(raw) {
    await this.mutate((core) => core.import_store(raw));
  }

  // `import` of a package that the core imports only once it passes the
  // store check; answers as `apply` does.
  async importChecked(raw) {
    return (await this.#mutateDigested((core) => core.import_checked(raw))).digest;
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

  // Applies a leader's stamped position from `source` while `allowed()`;
  // answers whether the position changed.
  async follow(source, stamped, allowed) {
    if (!allowed()) return false;
    if (!validStamp(stamped)) throw new Error(texts.positionInvalid);
    const counts = (old) => allowed() && positionCounts(old?.follower, source, stamped);
    return this.mutate(
      (core, old) => counts(old) && core.follow(JSON.stringify(stamped.position ?? {})),
      (old) => (counts(old) ? { follower: nextFollower(old?.follower, source, stamped) } : null),
    );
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
