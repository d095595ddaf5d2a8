// The page's side of the browser core's exports: copies an operation's name
// and input into the module's memory, calls it and copies the output back.

import { instantiate } from './wasi.mjs';

// The module's status numbers for a call.
export const Status = Object.freeze({ ok: 0, failed: 1, unknownOperation: 2 });

const encoder = new TextEncoder();

export class CoreModule {
  #exports;

  constructor(instance) {
    this.#exports = instance.exports;
  }

  // Runs `operation` on `input` (a string, sent as UTF-8, or bytes). Answers
  // { status, output }: output is a copy of the module's bytes, the answer
  // when status is ok and the user message when it failed.
  call(operation, input) {
    const name = this.#copyIn(encoder.encode(operation));
    try {
      const data = this.#copyIn(typeof input === 'string' ? encoder.encode(input) : input);
      try {
        const status = this.#exports.divadi_call(name.ptr, name.len, data.ptr, data.len);
        return { status, output: this.#copyOut() };
      } finally {
        this.#exports.divadi_free(data.ptr);
      }
    } finally {
      this.#exports.divadi_free(name.ptr);
    }
  }

  // Addresses and lengths come back as i32; >>> 0 reads them unsigned.
  #copyIn(bytes) {
    const ptr = this.#exports.divadi_alloc(bytes.length) >>> 0;
    if (ptr === 0) throw new Error('browser core: out of memory');
    new Uint8Array(this.#exports.memory.buffer, ptr, bytes.length).set(bytes);
    return { ptr, len: bytes.length };
  }

  #copyOut() {
    const ptr = this.#exports.divadi_output_ptr() >>> 0;
    const len = this.#exports.divadi_output_len() >>> 0;
    return new Uint8Array(this.#exports.memory.buffer, ptr, len).slice();
  }
}

// Loads the module from its bytes or a compiled WebAssembly.Module;
// `options` go to the WASI host (see wasi.mjs).
export async function loadCore(source, options) {
  return new CoreModule(await instantiate(source, options));
}
