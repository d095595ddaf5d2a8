// The QR reader as a phone uses it: a pairing code made by qrencode and
// shown to Chromium's camera as a video file, and photos of a code, of
// nothing, of another site's code, a text file and one past 12 MiB. Each
// fixture is read by zbarimg first, so a fault is the reader's, not the
// picture's.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFile, mkdtemp, readFile, rm, truncate, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { scannedCode, texts } from '../src/web/qr-rules.js';
import { launchBrowser } from './support/browser.mjs';
import { zbar } from './support/zbar.mjs';

const executable = process.env.DIVADI_EXECUTABLE;
assert.ok(executable, 'DIVADI_EXECUTABLE must name the program');
const copy = join(dirname(dirname(executable)), 'ui', 'web');
const sources = join(dirname(fileURLToPath(import.meta.url)), '..', 'src');
const origin = 'https://divadi.nl';
const page = '<!doctype html><html lang="nl"><head><meta charset="utf-8"><title>scannen</title></head><body></body></html>';

const id = '0f1e2d3c-4b5a-4968-8776-655443322110';
const payload = [2, 'setlist', id, 17770, 'c'.repeat(64), 'band-1', 'd'.repeat(64), 1_900_000_000];
const pairingLink = `${origin}/apps/zezododa/#koppelen=${Buffer.from(JSON.stringify(payload)).toString('base64url')}`;
const onlineCode = `divadi-cloud-1|${origin}|divadi_token1_${'e'.repeat(64)}`;
const onlineLink = `${origin}/apps/zezododa/#online=${encodeURIComponent(onlineCode)}`;

let folder;

function qrPng(text, name) {
  const path = join(folder, name);
  execFileSync('qrencode', ['-t', 'PNG', '-s', '6', '-o', path, text]);
  return path;
}

// A still camera picture of `text`'s code: qrencode's modules drawn into a
// 1280 x 720 grey frame, written as a two-frame Y4M file.
async function qrVideo(text) {
  const rows = execFileSync('qrencode', ['-t', 'ASCII', '-m', '4', '-o', '-', text], { encoding: 'utf8' })
    .split('\n')
    .filter((row) => row.length > 0);
  const [width, height, module] = [1280, 720, 8];
  const size = rows.length * module;
  assert.ok(size <= height, 'the code fits the frame');
  const luma = Buffer.alloc(width * height, 235);
  const [left, top] = [(width - size) >> 1, (height - size) >> 1];
  rows.forEach((row, y) => {
    for (let x = 0; x * 2 < row.length; x++) {
      if (row[x * 2] !== '#') continue;
      for (let dy = 0; dy < module; dy++) luma.fill(16, (top + y * module + dy) * width + left + x * module, (top + y * module + dy) * width + left + (x + 1) * module);
    }
  });
  const chroma = Buffer.alloc((width / 2) * (height / 2) * 2, 128);
  const frame = Buffer.concat([Buffer.from('FRAME\n'), luma, chroma]);
  const path = join(folder, 'camera.y4m');
  await writeFile(path, Buffer.concat([Buffer.from(`YUV4MPEG2 W${width} H${height} F10:1 Ip A1:1 C420jpeg\n`), frame, frame]));
  return path;
}

before(async () => {
  folder = await mkdtemp(join(tmpdir(), 'divadi-qr-'));
});

after(async () => {
  await rm(folder, { recursive: true, force: true });
});

async function serve(browser) {
  await browser.context.route(`${origin}/**`, async (route) => {
    const path = new URL(route.request().url()).pathname;
    const headers = { 'Content-Security-Policy': "default-src 'self'; img-src 'self' blob: data:; media-src 'self' blob: mediastream:" };
    const send = (type, body) => route.fulfill({ status: 200, headers: { ...headers, 'Content-Type': type }, body });
    if (path === '/') return send('text/html', page);
    if (path === '/vendor-jsqr.js') return send('text/javascript', await readFile(join(copy, 'vendor-jsqr.js')));
    const match = /^\/(web|lib)\/([a-z-]+\.js)$/.exec(path);
    if (match) return send('text/javascript', await readFile(join(sources, match[1], match[2])));
    return route.fulfill({ status: 404, body: '' });
  });
}

// Opens the scanner on a fresh page; `window.paired` settles with what it
// hands on.
async function openScanner(browser, t) {
  const tab = await browser.newPage(t);
  await tab.goto(`${origin}/`);
  await tab.evaluate(async () => {
    const { createScanner } = await import('/web/qr-scan.js');
    window.paired = new Promise((resolve) => {
      window.scanner = createScanner('setlist', resolve);
    });
    window.scanner.open();
  });
  return tab;
}

test('the camera reads a pairing code shown to it', async (t) => {
  const video = await qrVideo(pairingLink);
  const browser = await launchBrowser({
    args: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-video-capture=${video}`],
  });
  t.after(() => browser.close());
  await serve(browser);
  const tab = await openScanner(browser, t);
  const paired = await tab.evaluate(() => window.paired);
  assert.deepEqual(paired, scannedCode(pairingLink, 'setlist'));
  assert.equal(paired.token, 'd'.repeat(64));
  // The hit closed the dialog and stopped the camera.
  assert.equal(await tab.evaluate(() => document.getElementById('qrScanner').open), false);
  assert.equal(await tab.evaluate(() => document.querySelector('#qrScanner video').srcObject), null);
});

test('photos: a code is taken, everything else is told', async (t) => {
  const pairing = qrPng(pairingLink, 'pairing.png');
  const online = qrPng(onlineLink, 'online.png');
  const elsewhere = qrPng(pairingLink.replace('divadi.nl', 'example.org'), 'elsewhere.png');
  const large = join(folder, 'large.png');
  await copyFile(pairing, large);
  await truncate(large, 12 * 1024 * 1024 + 1);
  const blank = join(folder, 'blank.png');
  execFileSync('sh', ['-c', `pbmmake -white 240 240 | pnmtopng > '${blank}'`]);
  const note = join(folder, 'note.txt');
  await writeFile(note, 'Dit is geen foto.\n');
  const table = [
    ['a pairing code', pairing, pairingLink, { paired: scannedCode(pairingLink, 'setlist') }],
    ['a device code', online, onlineLink, { paired: { onlineCode } }],
    ['another site', elsewhere, pairingLink.replace('divadi.nl', 'example.org'), { status: texts.notOurs }],
    ['past 12 MiB', large, pairingLink, { status: texts.photoTooLarge }],
    ['no code', blank, null, { status: texts.photoNoCode }],
    ['a text file', note, null, { status: texts.photoNotImage }],
  ];
  // Without a camera the dialog still takes photos.
  const browser = await launchBrowser();
  t.after(() => browser.close());
  await serve(browser);
  for (const [why, path, read, expected] of table) {
    assert.equal(zbar(path), read, `zbarimg on ${why}`);
    const tab = await openScanner(browser, t);
    // This browser has no camera: its refusal comes first.
    await tab.locator('#qrRetry:not(.hidden)').waitFor();
    await tab.setInputFiles('#qrPhoto', path);
    if (expected.paired) {
      assert.deepEqual(await tab.evaluate(() => window.paired), expected.paired, why);
    } else {
      await tab.locator('#qrStatus', { hasText: expected.status }).waitFor();
      assert.equal(await tab.evaluate(() => document.getElementById('qrScanner').open), true, why);
    }
    assert.equal(await tab.inputValue('#qrPhoto'), '', why);
    await browser.finish(tab);
  }
});
