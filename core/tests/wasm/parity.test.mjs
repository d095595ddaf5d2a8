// The browser core's WebAssembly module against the native build of the same
// operations (divadi-core-call): the same status and the same bytes for
// every input, and the expected ones; for canonical texts also the same
// SHA-256 of the text. CTest passes both paths:
// DIVADI_CORE_WASM (the module) and DIVADI_CORE_CALL (the native program).

import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { Status, loadCore } from '../../../ui/core/calls.mjs';

const { DIVADI_CORE_WASM: wasmPath, DIVADI_CORE_CALL: nativePath } = process.env;
assert.ok(wasmPath && nativePath, 'DIVADI_CORE_WASM and DIVADI_CORE_CALL must name the module and divadi-core-call');

const wasmBytes = readFileSync(wasmPath);
const core = await loadCore(wasmBytes, { write: (fd, line) => assert.fail(`module wrote to fd ${fd}: ${line}`) });
const encoder = new TextEncoder();
const decoder = new TextDecoder();

const bytesOf = (input) => (typeof input === 'string' ? encoder.encode(input) : input);

function native(operation, input) {
  const run = spawnSync(nativePath, [operation], { input: bytesOf(input), maxBuffer: 64 << 20 });
  assert.ifError(run.error);
  return { status: run.status, output: new Uint8Array(run.stdout) };
}

// Both builds' answer, after checking that they are the same.
function both(operation, input) {
  const fromNative = native(operation, input);
  const fromWasm = core.call(operation, input);
  const shown = typeof input === 'string' ? input.slice(0, 80) : `${input.length} bytes`;
  assert.equal(fromWasm.status, fromNative.status, `status of ${operation} ${shown}`);
  assert.deepEqual(fromWasm.output, fromNative.output, `output of ${operation} ${shown}`);
  const text = decoder.decode(fromWasm.output);
  assert.deepEqual(core.callText(operation, input), { status: fromWasm.status, output: text }, `text of ${operation} ${shown}`);
  return { status: fromWasm.status, text };
}

// [input, canonical text]; a null text means both must refuse the input.
const floats = [
  ['0.0', '0.0'],
  ['-0.0', '-0.0'],
  ['0e5', '0.0'],
  ['1.5', '1.5'],
  ['-2.50', '-2.5'],
  ['1E2', '100.0'],
  ['1e+2', '100.0'],
  ['0.1', '0.1'],
  ['0.30000000000000004', '0.30000000000000004'],
  ['3.141592653589793238462643383279', '3.141592653589793'],
  ['0.00001', '0.00001'],
  ['1.5e-5', '0.000015'],
  ['0.000001', '1e-6'],
  ['1e15', '1000000000000000.0'],
  ['999999999999999.9', '999999999999999.9'],
  ['1e16', '1e+16'],
  ['12345678901234567890.5', '1.2345678901234567e+19'],
  ['6.02214076e23', '6.02214076e+23'],
  ['1.7976931348623157e308', '1.7976931348623157e+308'],
  ['2.2250738585072014e-308', '2.2250738585072014e-308'],
  ['2.2250738585072011e-308', '2.225073858507201e-308'],
  ['5e-324', '5e-324'],
  ['2.4703282292062328e-324', '5e-324'],
  ['1e-400', '0.0'],
  ['-1e-400', '-0.0'],
  ['9007199254740993.0', '9007199254740992.0'],
  ['1.00000000000000011102230246251565404236316680908203125', '1.0'],
  ['1.00000000000000011102230246251565404236316680908203125000000000000001', '1.0000000000000002'],
  [`0.${'0'.repeat(300)}${'7'.repeat(900)}e300`, '0.7777777777777778'],
  ['1e400', null],
  ['-1e400', null],
];

const integers = [
  ['0', '0'],
  ['-0', '0'],
  ['-1', '-1'],
  ['9223372036854775807', '9223372036854775807'],
  ['9223372036854775808', '9223372036854775808'],
  ['-9223372036854775808', '-9223372036854775808'],
  ['-9223372036854775809', '-9.223372036854776e+18'],
  ['18446744073709551615', '18446744073709551615'],
  ['18446744073709551616', '1.8446744073709552e+19'],
  ['-18446744073709551616', '-1.8446744073709552e+19'],
  ['100000000000000000000000000000', '1e+29'],
];

const strings = [
  [String.raw`"plain"`, '"plain"'],
  [String.raw`"\"\\\/\b\f\n\r\t"`, String.raw`"\"\\/\b\f\n\r\t"`],
  [String.raw`"\u0000\u0001\u001f\u0020\u007f"`, '"\\u0000\\u0001\\u001f \u007f"'],
  [String.raw`"\u00e9\u20AC\ud83c\udfb8"`, '"é€🎸"'],
  ['"é€🎸 raw"', '"é€🎸 raw"'],
  [String.raw`"\u2028\u2029\ufeff"`, '"\u2028\u2029\ufeff"'],
  [String.raw`"\ud800"`, null],
  [String.raw`"\udc00x"`, null],
  ['"\u0001"', null],
  ['"tab\tinside"', null],
  [Uint8Array.of(0x22, 0xff, 0x22), null],
  [Uint8Array.of(0x22, 0xc0, 0xaf, 0x22), null],
  [Uint8Array.of(0x22, 0xed, 0xa0, 0x80, 0x22), null],
];

const structures = [
  [' { "b" : 1 , "a" : [ true , false , null ] } ', '{"a":[true,false,null],"b":1}'],
  ['{"é":1,"z":2,"Z":3,"":4,"a":{"y":[{},[]],"x":-0.5}}', '{"":4,"Z":3,"a":{"x":-0.5,"y":[{},[]]},"z":2,"é":1}'],
  ['{"a":1,"a":[2]}', '{"a":[2]}'],
  ['\r\n\t[]\n', '[]'],
  ['['.repeat(127) + ']'.repeat(127), '['.repeat(127) + ']'.repeat(127)],
  ['['.repeat(128) + ']'.repeat(128), null],
  ['', null],
  [' ', null],
  ['\ufeff{}', null],
  ['{', null],
  ['[1,]', null],
  ['{"a":1,}', null],
  ['{"a" 1}', null],
  ["{'a':1}", null],
  ['[01]', null],
  ['[1.]', null],
  ['[.5]', null],
  ['[+1]', null],
  ['[NaN]', null],
  ['[Infinity]', null],
  ['tru', null],
  ['1 2', null],
  ['{}x', null],
];

function checkCanonical(cases) {
  for (const [input, expected] of cases) {
    const answer = both('canonical', input);
    if (expected === null) {
      assert.equal(answer.status, Status.failed, `refuses ${input}`);
      assert.equal(answer.text, 'Geen geldige JSON-tekst');
    } else {
      assert.equal(answer.status, Status.ok, `reads ${input.slice(0, 80)}`);
      assert.equal(answer.text, expected, `canonical text of ${input.slice(0, 80)}`);
      // Revisions are named by the hash of this text.
      assert.equal(both('sha256', answer.text).text, createHash('sha256').update(expected).digest('hex'));
    }
  }
}

// Floats of every form: exponent switch points, ties, subnormals, overflow,
// more digits than any double needs.
test('canonical floats agree', () => checkCanonical(floats));

// Integers at the 2^63 and 2^64 boundaries, and past them as floats.
test('canonical integers agree', () => checkCanonical(integers));

// Escapes, raw and escaped unicode, and text that is not valid UTF-8.
test('canonical strings agree', () => checkCanonical(strings));

// Member order, duplicates, depth limit, white space and malformed texts.
test('canonical structures agree', () => checkCanonical(structures));

// Thousands of generated numbers in one document: any difference in how the
// two builds read or write a float shows here.
test('canonical text of many generated numbers agrees', () => {
  let seed = 12345;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const numbers = [];
  for (let i = 0; i < 20000; i++) {
    let digits = '';
    for (let k = 1 + next(24); k > 0; k--) digits += next(10);
    const sign = next(2) ? '-' : '';
    const form = next(3);
    if (form === 0) numbers.push(sign + digits.replace(/^0+(?=\d)/, ''));
    else if (form === 1) numbers.push(`${sign}0.${digits}`);
    else numbers.push(`${sign}${1 + next(9)}.${digits}e${next(620) - 320}`);
  }
  const answer = both('canonical', `[${numbers.join(',')}]`);
  assert.equal(answer.status, Status.ok);
});

// SHA-256 of empty, short, block-boundary and long inputs, text (also wider
// characters after plain ones, and a lone surrogate) and binary, as node's
// own crypto computes it.
test('sha256 agrees with both builds and with node', () => {
  const inputs = [
    '',
    'abc',
    'abcdbcdecdefdefgefghfghighijhijkijkljklmjklmnklmnomnopnopq',
    'a'.repeat(55),
    'a'.repeat(56),
    'a'.repeat(63),
    'a'.repeat(64),
    'a'.repeat(65),
    'é€🎸'.repeat(50),
    `${'a'.repeat(100)}é€🎸`,
    'x\ud800y',
    Uint8Array.from({ length: 256 }, (_, i) => i),
    'a'.repeat(1_000_000),
  ];
  for (const input of inputs) {
    const answer = both('sha256', input);
    assert.equal(answer.status, Status.ok);
    assert.equal(answer.text, createHash('sha256').update(bytesOf(input)).digest('hex'));
  }
});

// The iCalendar import: the calendar fixtures, the zone edges (a footer rule
// past the compiled changes, the clock-change gap and overlap, a southern
// zone) and refusals give the same events or the same message in both builds.
test('import_ics agrees on calendars', () => {
  const folder = new URL('../agenda/ics/calendars/', import.meta.url);
  const files = ['band_zones.ics', 'all_day.ics', 'folds.ics', 'recurring.ics', 'own_zone.ics', 'garbage.ics'];
  const event = (lines) => `BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\n${lines}\r\nEND:VEVENT\r\nEND:VCALENDAR`;
  const texts = [
    ...files.map((name) => readFileSync(new URL(name, folder))),
    event('DTSTART;TZID=Europe/Amsterdam:21000328T033000'),
    event('DTSTART;TZID=Europe/Amsterdam:21000328T023000'),
    event('DTSTART;TZID=Europe/Amsterdam:20241027T023000'),
    event('DTSTART;TZID=Australia/Lord_Howe:20240407T014500'),
    event('DTSTART;TZID=Pacific/Chatham:20991231T235959'),
    event('DTSTART;VALUE=DATE:99991231'),
    Buffer.from(event('SUMMARY:Caf\xc3\r\n \xa9\r\nDTSTART:20240501T200000Z'), 'latin1'), // a fold inside "é"
  ];
  const taken = [];
  for (const text of texts) {
    const answer = both('import_ics', text);
    if (answer.status === Status.ok) taken.push(JSON.parse(answer.text).length);
  }
  assert.deepEqual(taken, [5, 3, 1, 1, 1, 1]);
});

// A name that no operation has is reported as such by both, with no output.
test('unknown operations are refused alike', () => {
  for (const name of ['', 'Canonical', 'sha256 ', 'digest']) {
    const answer = both(name, '{}');
    assert.equal(answer.status, Status.unknownOperation, name);
    assert.equal(answer.text, '');
  }
});

// The module asks the host only for WASI functions and exports the call ABI
// that the page's glue relies on.
test('module imports only WASI and exports the call ABI', () => {
  const module = new WebAssembly.Module(wasmBytes);
  for (const { module: from } of WebAssembly.Module.imports(module)) assert.equal(from, 'wasi_snapshot_preview1');
  const exports = WebAssembly.Module.exports(module).map((e) => e.name).sort();
  assert.deepEqual(exports, [
    '_initialize',
    'divadi_alloc',
    'divadi_call',
    'divadi_free',
    'divadi_output_len',
    'divadi_output_ptr',
    'memory',
  ]);
});
