// Where the library's core jobs run (see core-jobs.js). `InlineCore` runs
// them on the page's thread. `WorkerCore` runs them in a worker of their
// own: a first call over 2,000 songs takes tens of milliseconds, and there
// it neither holds up the page's start nor its frames. A worker that cannot
// start or answer leaves its jobs to the page's thread.

import { runJob } from './core-jobs.js';

export class InlineCore {
  #Core;

  constructor(Core) {
    this.#Core = Core;
  }

  async run(job) {
    return runJob(this.#Core, job);
  }
}

export class WorkerCore {
  #worker;
  #inline = null;
  #loaded;
  #pending = new Map();
  #asked = 0;

  // `address`: the worker's script; `loading`: the promise of the page's
  // loaded core glue (its compiled module is shared with the worker, its
  // core runs the jobs the worker cannot). The worker starts at once, so
  // that it is up by the time the core's module is.
  constructor(address, loading) {
    this.#worker = new Worker(address);
    this.#worker.onmessage = ({ data }) => this.#answered(data);
    this.#worker.onerror = (event) => {
      event.preventDefault();
      this.#lost();
    };
    this.#worker.onmessageerror = () => this.#lost();
    this.#loaded = loading.then((glue) => {
      this.#inline = new InlineCore(glue.BrowserCore);
      this.#share(glue.loadedModule());
    });
    this.#loaded.catch(() => {});
  }

  // A browser that cannot hand a compiled module to a worker throws here.
  #share(module) {
    try {
      if (!(module instanceof WebAssembly.Module)) throw new TypeError('no compiled module');
      this.#worker?.postMessage({ module });
    } catch {
      this.#lost();
    }
  }

  async run(job) {
    await this.#loaded;
    if (!this.#worker) return this.#inline.run(job);
    this.#asked += 1;
    const id = this.#asked;
    return new Promise((resolve, reject) => {
      this.#pending.set(id, { job, resolve, reject });
      this.#worker.postMessage({ id, job });
    });
  }

  #answered({ id, outcome, error, lost }) {
    if (lost !== undefined) return this.#lost();
    const asked = this.#pending.get(id);
    if (!asked) return;
    this.#pending.delete(id);
    if (error === undefined) asked.resolve(outcome);
    else asked.reject(new Error(error));
  }

  // Jobs are read-only until the library stores their outcome, so those
  // the worker still held simply run again here.
  #lost() {
    if (!this.#worker) return;
    console.error('Browserkern-werker niet beschikbaar; de pagina rekent zelf.');
    this.#worker.terminate();
    this.#worker = null;
    for (const { job, resolve, reject } of this.#pending.values()) this.#inline.run(job).then(resolve, reject);
    this.#pending.clear();
  }
}
