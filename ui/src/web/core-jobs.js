// One job of the library's core: a fresh core over `snapshot`, `calls` run on
// it in order (each `[name, ...arguments]`), and what the library stores
// after them. The same job runs on the page's thread or in the core's
// worker, so both answer alike.

// The core's calls a job may name: those over the core's own snapshot.
const callable = new Set(['request', 'apply', 'follow', 'import_store', 'import_checked', 'raw_store']);

// `job`: { snapshot, calls, digest, quiet }. Answers { results, snapshot,
// digest }: the calls' results (none when `quiet`), the snapshot after them
// (null when they left it as it was) and its digest, when it changed or the
// job asks for it (`digest`).
export function runJob(Core, { snapshot, calls, digest = false, quiet = false }) {
  const core = new Core(snapshot);
  try {
    const results = calls.map(([name, ...args]) => {
      if (!callable.has(name)) throw new TypeError(`Browserkern: onbekende oproep ${name}.`);
      return core[name](...args);
    });
    const after = core.snapshot();
    const changed = after !== snapshot;
    return { results: quiet ? [] : results, snapshot: changed ? after : null, digest: changed || digest ? core.digest() : null };
  } finally {
    core.free();
  }
}
