// The page's side of the browser core's exports: copies an operation's name
// and input into the module's memory, calls it and reads the output back.

import { instantiate } from './wasi.mjs';

// The module's status numbers for a call.
export const Status = Object.freeze({ ok: 0, failed: 1, unknownOperation: 2 });

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Writes `part` (a text or bytes) into `view` at `at`; answers how many bytes
// it took, or null when it does not fit (a text before it may have taken
// some of its room).
function put(view, at, part) {
  if (typeof part !== 'string') {
    if (at + part.length > view.length) return null;
    view.set(part, at);
    return part.length;
  }
  const { read, written } = encoder.encodeInto(part, view.subarray(at));
  return read === part.length ? written : null;
}

export class CoreModule {
  #exports;

  constructor(instance) {
    this.#exports = instance.exports;
  }

  // Runs `operation` on `input` (a string, sent as UTF-8, bytes, or a list
  // of those, sent joined by a zero byte). Answers
  // { status, output }: output is a copy of the module's bytes, the answer
  // when status is ok and the user message when it failed.
  call(operation, input) {
    return this.#run(operation, input, (view) => view.slice());
  }

  // `call` with the output as text, decoded straight from the module's
  // memory: copying an answer of megabytes first costs as much as decoding it.
  callText(operation, input) {
    return this.#run(operation, input, (view) => decoder.decode(view));
  }

  // `take(view)` reads the output while the view is still valid.
  #run(operation, input, take) {
    const name = this.#partsIn([operation]);
    try {
      const data = this.#partsIn(Array.isArray(input) ? input : [input]);
      try {
        const status = this.#exports.divadi_call(name.ptr, name.len, data.ptr, data.len);
        return { status, output: take(this.#outputView()) };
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

  // The parts (texts, sent as UTF-8, or bytes) joined by a zero byte, written
  // straight into the module's memory: Chromium's `encode` of a snapshot (a
  // megabyte at 2,000 songs) takes tens of milliseconds where `encodeInto`
  // takes one, and bytes are copied once. Texts of one byte per character
  // (the usual library) fit at their length; otherwise all are written again
  // into room for three bytes per UTF-16 unit, the most UTF-8 needs.
  #partsIn(parts) {
    return this.#partsInto(parts, 1) ?? this.#partsInto(parts, 3);
  }

  #partsInto(parts, unitBytes) {
    const room = parts.reduce((sum, part) => sum + (typeof part === 'string' ? part.length * unitBytes : part.length), 0);
    const { ptr, view } = this.#alloc(room + parts.length - 1);
    let at = 0;
    for (const [index, part] of parts.entries()) {
      if (index > 0) view[at++] = 0;
      const written = put(view, at, part);
      if (written === null) {
        this.#exports.divadi_free(ptr);
        return null;
      }
      at += written;
    }
    return { ptr, len: at };
  }

  #outputView() {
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
