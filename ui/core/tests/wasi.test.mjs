// The WASI host on its own: a module made here that only imports, and the
// imported functions called directly on a memory of our own.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Errno, Wasi, WasiExit } from '../wasi.mjs';

// A module that only imports: `imports` maps a module name to function names.
function moduleImporting(imports) {
  const leb = (n) => (n < 0x80 ? [n] : [(n & 0x7f) | 0x80, ...leb(n >> 7)]);
  const text = (s) => [...leb(s.length), ...new TextEncoder().encode(s)];
  const section = (id, body) => [id, ...leb(body.length), ...body];
  const entries = Object.entries(imports).flatMap(([from, names]) => names.map((name) => [from, name]));
  const importBody = [...leb(entries.length), ...entries.flatMap(([from, name]) => [...text(from), ...text(name), 0x00, 0x00])];
  const bytes = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, ...section(1, [1, 0x60, 0, 0]), ...section(2, importBody)];
  return new WebAssembly.Module(Uint8Array.from(bytes));
}

// A host set up on a fresh two-page memory, with the functions `names`.
function host(names, options) {
  const wasi = new Wasi(options);
  const functions = wasi.importsFor(moduleImporting({ wasi_snapshot_preview1: names })).wasi_snapshot_preview1;
  const memory = new WebAssembly.Memory({ initial: 2 });
  wasi.initialize({ exports: { memory } });
  return { functions, view: new DataView(memory.buffer), bytes: new Uint8Array(memory.buffer) };
}

// The module gets exactly what it imports; descriptors we do not serve are
// EBADF, other functions ENOSYS, and imports from elsewhere are refused.
test('imports follow the module', () => {
  const names = ['fd_write', 'fd_read', 'fd_prestat_get', 'path_open', 'poll_oneoff', 'random_get'];
  const { functions } = host(names);
  assert.deepEqual(Object.keys(functions).sort(), [...names].sort());
  assert.equal(functions.fd_read(0, 0, 0, 0), Errno.badf);
  assert.equal(functions.fd_prestat_get(3, 0), Errno.badf);
  assert.equal(functions.path_open(), Errno.nosys);
  assert.equal(functions.poll_oneoff(), Errno.nosys);
  const foreign = moduleImporting({ wasi_snapshot_preview1: ['fd_write'], env: ['missing'] });
  assert.throws(() => new Wasi().importsFor(foreign), /env\.missing/);
});

// Both clocks come from the host in nanoseconds; other clocks are EINVAL;
// arguments and environment are empty.
test('clocks, arguments and environment', () => {
  const names = ['clock_time_get', 'clock_res_get', 'args_sizes_get', 'environ_sizes_get'];
  const { functions, view } = host(names);
  const before = BigInt(Date.now()) * 1_000_000n;
  assert.equal(functions.clock_time_get(0, 1000n, 64), Errno.success);
  const after = BigInt(Date.now()) * 1_000_000n;
  const wall = view.getBigUint64(64, true);
  assert.ok(wall >= before && wall <= after, `${wall} within [${before}, ${after}]`);
  assert.equal(functions.clock_time_get(1, 1000n, 64), Errno.success);
  const first = view.getBigUint64(64, true);
  functions.clock_time_get(1, 1000n, 64);
  assert.ok(view.getBigUint64(64, true) >= first);
  assert.equal(functions.clock_time_get(2, 1000n, 64), Errno.inval);
  assert.equal(functions.clock_res_get(0, 72), Errno.success);
  assert.equal(view.getBigUint64(72, true), 1_000_000n);
  view.setUint32(80, 7, true);
  view.setUint32(84, 7, true);
  assert.equal(functions.args_sizes_get(80, 84), Errno.success);
  assert.deepEqual([view.getUint32(80, true), view.getUint32(84, true)], [0, 0]);
  view.setUint32(80, 7, true);
  assert.equal(functions.environ_sizes_get(80, 84), Errno.success);
  assert.equal(view.getUint32(80, true), 0);
});

// random_get fills the whole range, past the 65536 bytes that one
// crypto.getRandomValues call can fill, and nothing beyond it.
test('random bytes from the host', () => {
  const { functions, bytes } = host(['random_get']);
  const start = 100;
  const length = 65536 + 4000;
  assert.equal(functions.random_get(start, length), Errno.success);
  const tail = bytes.subarray(start + 65536, start + length);
  assert.ok(tail.filter((b) => b === 0).length < 100, 'the part after the first chunk is filled');
  assert.equal(bytes[start + length], 0);
  assert.equal(bytes[start - 1], 0);
});

// fd_write gives the sink whole lines per descriptor, also when a character
// or a line is split between writes; other descriptors are EBADF.
test('standard output and error go to the sink by line', () => {
  const lines = [];
  const { functions, view, bytes } = host(['fd_write'], { write: (fd, line) => lines.push([fd, line]) });
  const write = (fd, ...parts) => {
    let at = 1024;
    const iovs = 64;
    parts.forEach((part, i) => {
      bytes.set(part, at);
      view.setUint32(iovs + 8 * i, at, true);
      view.setUint32(iovs + 8 * i + 4, part.length, true);
      at += part.length;
    });
    const result = functions.fd_write(fd, iovs, parts.length, 40);
    return [result, view.getUint32(40, true)];
  };
  const euro = new TextEncoder().encode('€'); // three bytes
  assert.deepEqual(write(2, Uint8Array.of(0x61, euro[0]), euro.subarray(1)), [Errno.success, 4]);
  assert.deepEqual(lines, []);
  assert.deepEqual(write(1, new TextEncoder().encode('out\n')), [Errno.success, 4]);
  assert.deepEqual(write(2, new TextEncoder().encode('b\nc\n')), [Errno.success, 4]);
  assert.deepEqual(lines, [[1, 'out'], [2, 'a€b'], [2, 'c']]);
  assert.equal(write(3, new TextEncoder().encode('x\n'))[0], Errno.badf);
});

// proc_exit unwinds with its code; initialize runs a reactor's start-up.
test('exit and start-up', () => {
  const { functions } = host(['proc_exit']);
  assert.throws(() => functions.proc_exit(3), (e) => e instanceof WasiExit && e.code === 3);
  let started = 0;
  new Wasi().initialize({ exports: { memory: new WebAssembly.Memory({ initial: 1 }), _initialize: () => started++ } });
  assert.equal(started, 1);
});
