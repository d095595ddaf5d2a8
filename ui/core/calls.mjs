// The page's side of the browser core's exports: copies an operation's name
// and input into the module's memory, calls it and copies the output back.

import { instantiate } from './wasi.mjs';

// The module's status numbers for a call.
export const Status = Object.freeze({ ok: 0, failed: 1, unknownOperation: 2 });

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class CoreModule {
  #exports;

  constructor(instance) {
    this.#exports = instance.exports;
  }

  // Runs `operation` on `input` (a string, sent as UTF-8, or bytes). Answers
  // { status, output }: output is a copy of the module's bytes, the answer
  // when status is ok and the user message when it failed.
  call(operation, input) {
    return this.#run(operation, input, (bytes) => bytes.slice());
  }

  // As `call`, with the output as text, decoded straight from the module's
  // memory: a copy of a megabyte's answer first would only add to the call.
  callText(operation, input) {
    return this.#run(operation, input, (bytes) => decoder.decode(bytes));
  }

  #run(operation, input, read) {
    const name = this.#textIn(operation);
    try {
      const data = typeof input === 'string' ? this.#textIn(input) : this.#copyIn(input);
      try {
        const status = this.#exports.divadi_call(name.ptr, name.len, data.ptr, data.len);
        return { status, output: read(this.#output()) };
      } finally {
        this.#exports.divadi_free(data.ptr);
      }
    } finally {
      this.#exports.divadi_free(name.ptr);
    }
  }

  // Addresses and lengths come back as i32; >>> 0 reads them unsigned.
  #alloc(length) {
    const ptr = this.#exports.divadi_alloc(length) >>> 0;
    if (ptr === 0) throw new Error('browser core: out of memory');
    return { ptr, view: new Uint8Array(this.#exports.memory.buffer, ptr, length) };
  }

  #copyIn(bytes) {
    const { ptr, view } = this.#alloc(bytes.length);
    view.set(bytes);
    return { ptr, len: bytes.length };
  }

  // Encodes straight into the module's memory: Chromium's `encode` of a
  // snapshot (a megabyte at 2,000 songs) takes tens of milliseconds where
  // `encodeInto` takes one. A text of one byte per character (the usual
  // library) fits at its length; any other is encoded again into room for
  // three bytes per UTF-16 unit, the most UTF-8 needs.
  #textIn(text) {
    const fitting = this.#alloc(text.length);
    const { read, written } = encoder.encodeInto(text, fitting.view);
    if (read === text.length) return { ptr: fitting.ptr, len: written };
    this.#exports.divadi_free(fitting.ptr);
    const roomy = this.#alloc(text.length * 3);
    return { ptr: roomy.ptr, len: encoder.encodeInto(text, roomy.view).written };
  }

  // A view of the module's output, valid until its next call.
  #output() {
    const ptr = this.#exports.divadi_output_ptr() >>> 0;
    const len = this.#exports.divadi_output_len() >>> 0;
    return new Uint8Array(this.#exports.memory.buffer, ptr, len);
  }
}

// Loads the module from its bytes or a compiled WebAssembly.Module;
// `options` go to the WASI host (see wasi.mjs).
export async function loadCore(source, options) {
  return new CoreModule(await instantiate(source, options));
}
