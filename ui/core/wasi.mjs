// A small WASI (preview 1) host for the browser core's WebAssembly module.
//
// The core has no files, arguments or environment: it gets the wall clock,
// a monotonic clock and secure random bytes from the host, and what the C
// library writes to standard output or error goes to a console sink a line at
// a time. The module gets exactly the functions it imports; those without a
// use here answer EBADF (file descriptors) or ENOSYS (everything else).

const WASI = 'wasi_snapshot_preview1';

export const Errno = Object.freeze({ success: 0, badf: 8, inval: 28, nosys: 52 });

const CLOCK_REALTIME = 0;
const CLOCK_MONOTONIC = 1;
// crypto.getRandomValues fills at most this many bytes at once.
const RANDOM_CHUNK = 65536;

// Thrown by proc_exit to unwind the module's stack back to the caller.
export class WasiExit extends Error {
  constructor(code) {
    super(`browser core exited with code ${code}`);
    this.code = code;
  }
}

function now(clock) {
  if (clock === CLOCK_REALTIME) return BigInt(Date.now()) * 1_000_000n;
  if (clock === CLOCK_MONOTONIC) return BigInt(Math.round(performance.now() * 1e6));
  return undefined;
}

function resolution(clock) {
  if (clock === CLOCK_REALTIME) return 1_000_000n;
  if (clock === CLOCK_MONOTONIC) return 1_000n;
  return undefined;
}

function consoleSink(fd, line) {
  if (fd === 2) console.error(line);
  else console.log(line);
}

export class Wasi {
  #memory = null;
  #write;
  #streams = new Map(); // fd -> { decoder, text written since its last line break }

  // `write(fd, line)` receives each line written to fd 1 or 2.
  constructor({ write = consoleSink } = {}) {
    this.#write = write;
  }

  // The import object for `module`: every WASI function it asks for.
  importsFor(module) {
    const served = this.#functions();
    const wasi = {};
    for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
      if (from !== WASI || kind !== 'function') throw new Error(`browser core imports unknown ${kind} ${from}.${name}`);
      wasi[name] = served[name] ?? (name.startsWith('fd_') ? () => Errno.badf : () => Errno.nosys);
    }
    return { [WASI]: wasi };
  }

  // Takes the instance's memory and runs its start-up code (a reactor has
  // _initialize in place of a main).
  initialize(instance) {
    this.#memory = instance.exports.memory;
    instance.exports._initialize?.();
  }

  // A fresh view each time: memory.grow replaces the buffer.
  #view() {
    return new DataView(this.#memory.buffer);
  }

  #bytes(ptr, len) {
    return new Uint8Array(this.#memory.buffer, ptr, len);
  }

  #functions() {
    const empty = (countPtr, sizePtr) => {
      const view = this.#view();
      view.setUint32(countPtr, 0, true);
      view.setUint32(sizePtr, 0, true);
      return Errno.success;
    };
    return {
      args_get: () => Errno.success,
      args_sizes_get: empty,
      environ_get: () => Errno.success,
      environ_sizes_get: empty,
      clock_res_get: (id, resultPtr) => this.#putTime(resultPtr, resolution(id)),
      clock_time_get: (id, _precision, resultPtr) => this.#putTime(resultPtr, now(id)),
      random_get: (ptr, len) => {
        for (let at = 0; at < len; at += RANDOM_CHUNK)
          crypto.getRandomValues(this.#bytes(ptr + at, Math.min(RANDOM_CHUNK, len - at)));
        return Errno.success;
      },
      fd_write: (fd, iovs, iovsLen, writtenPtr) => this.#fdWrite(fd, iovs, iovsLen, writtenPtr),
      proc_exit: (code) => {
        throw new WasiExit(code);
      },
      sched_yield: () => Errno.success,
    };
  }

  // Writes nanoseconds as a u64; a clock that we do not have is EINVAL.
  #putTime(resultPtr, nanoseconds) {
    if (nanoseconds === undefined) return Errno.inval;
    this.#view().setBigUint64(resultPtr, nanoseconds, true);
    return Errno.success;
  }

  #fdWrite(fd, iovs, iovsLen, writtenPtr) {
    if (fd !== 1 && fd !== 2) return Errno.badf;
    const view = this.#view();
    if (!this.#streams.has(fd)) this.#streams.set(fd, { decoder: new TextDecoder(), text: '' });
    const stream = this.#streams.get(fd);
    let written = 0;
    for (let i = 0; i < iovsLen; i++) {
      const ptr = view.getUint32(iovs + 8 * i, true);
      const len = view.getUint32(iovs + 8 * i + 4, true);
      stream.text += stream.decoder.decode(this.#bytes(ptr, len), { stream: true });
      written += len;
    }
    const lines = stream.text.split('\n');
    stream.text = lines.pop();
    for (const line of lines) this.#write(fd, line);
    view.setUint32(writtenPtr, written, true);
    return Errno.success;
  }
}

// Compiles (unless given a WebAssembly.Module) and instantiates a WASI
// reactor module with a fresh host; answers the instance.
export async function instantiate(source, options) {
  const module = source instanceof WebAssembly.Module ? source : await WebAssembly.compile(source);
  const wasi = new Wasi(options);
  const instance = await WebAssembly.instantiate(module, wasi.importsFor(module));
  wasi.initialize(instance);
  return instance;
}
