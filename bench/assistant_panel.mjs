// The assistant panel's first words on the desktop page and on a phone
// paired with a band device's bridge, beside their floor from the same run:
//
//   node bench/assistant_panel.mjs [divadi executable] [runs]
//
// - desktop figure: from the moment the loopback HTTPS stand-in of the
//   maker's service writes a turn's first "text" event to the moment that
//   text is painted in the panel of the real headless program's page in
//   Chromium;
// - phone figure: the same, to the panel of the LAN page of a phone paired
//   with a second program's bridge; the band device holds text back for up
//   to 150 ms after the turn began, to send it in batches;
// - floor: from the same moment to the first byte of that event at `curl -N`
//   calling the desktop program's `mirl_turn` directly.
// All are wall-clock times of one machine, printed with its load. Each is
// the median of its runs; the aim is at most 20 ms above the floor on the
// desktop, and at most 20 ms above the floor and the 150 ms batching on
// the phone.

import { spawn } from 'node:child_process';
import { cpus, loadavg } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchBrowser } from '../ui/tests/support/browser.mjs';
import { startCloudService } from '../ui/tests/support/cloud-service.mjs';
import { startDivadi } from '../ui/tests/support/divadi.mjs';
import { answerMemberConversation, pairPhone } from '../ui/tests/support/paired-phone.mjs';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..');
const executable = resolve(process.argv[2] || join(repo, 'build/default/app/divadi'));
process.env.DIVADI_EXECUTABLE = executable;
const runs = Number(process.argv[3] || 9);

const token = 'divadi_token1_' + 'e'.repeat(64);
const phoneToken = 'divadi_token1_' + 'c'.repeat(64);
const batching = 150;
const conversation = '1f8fad5b-d9cb-469f-a165-70867728950f';
const turnKey = `POST assistant/conversations/${conversation}/turn`;
const first = 'Eerste woorden';
const event = (name, data) => `event: ${name}\ndata: ${JSON.stringify(data)}\n\n`;
// A band device relays only answers in the member role.
const start = event('start', { role: 'member' });

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const service = await startCloudService();
const divadi = await startDivadi({ env: service.environment });
const browser = await launchBrowser();

// Sets up the next turn's stream, held until `release`; answers the moment
// its first text went out.
async function heldTurn() {
  await service.command('stream', {
    key: turnKey,
    pieces: [start, null, { mark: true }, event('text', { delta: first }), event('done', { text: first, role: 'member', state: 'idle' })],
  });
  const before = (await service.command('bodies', { key: turnKey })).length;
  return {
    async arrived() {
      while ((await service.command('bodies', { key: turnKey })).length === before) await new Promise((r) => setTimeout(r, 2));
    },
    async release() {
      await service.command('open', { key: turnKey });
    },
    async sentAt() {
      return (await service.command('marks', { key: turnKey })).at(-1);
    },
  };
}

async function curlRun() {
  const turn = await heldTurn();
  const curl = spawn('curl', ['-N', '-s', '-X', 'POST', '-H', `Authorization: Bearer ${new URL(divadi.pageUrl).hash.slice(5)}`, '--data-binary', JSON.stringify({ conversation, body: { message: 'hoi' }, onEvent: '__channel__' }), `${divadi.origin}/invoke/mirl_turn`]);
  const seen = new Promise((done) => {
    let text = '';
    curl.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes(first)) done(Date.now());
    });
  });
  await turn.arrived();
  await turn.release();
  const at = await seen;
  await new Promise((done) => curl.once('exit', done));
  return at - (await turn.sentAt());
}

async function panelRun(page) {
  const turn = await heldTurn();
  await page.evaluate((text) => {
    window.benchPainted = new Promise((done) => {
      const log = document.getElementById('mirlLog');
      const watch = new MutationObserver(() => {
        const bubbles = log.querySelectorAll('.mirl-mirl .mirl-text');
        if (!bubbles.length || !bubbles[bubbles.length - 1].textContent.includes(text)) return;
        watch.disconnect();
        requestAnimationFrame(() => setTimeout(() => done(performance.timeOrigin + performance.now())));
      });
      watch.observe(log, { childList: true, subtree: true, characterData: true });
    });
    document.getElementById('mirlInput').value = 'hoi';
    document.getElementById('mirlSend').click();
  }, first);
  await turn.arrived();
  await turn.release();
  const painted = await page.evaluate(() => window.benchPainted);
  await page.waitForFunction(() => document.getElementById('mirlState').textContent.startsWith('Klaar'));
  await page.evaluate(() => document.getElementById('mirlLog').replaceChildren());
  return painted - (await turn.sentAt());
}

async function openPanel(page) {
  await page.locator('#mirlOpen').waitFor({ state: 'visible' });
  await page.locator('#mirlOpen').click();
}

function report(what, figure, floor, aim) {
  console.log(`${what}: ${figure.toFixed(1)} ms, floor ${floor.toFixed(1)} ms, ratio ${(figure / floor).toFixed(2)}`);
  console.log(`  above the floor: ${(figure - floor).toFixed(1)} ms (aim: at most ${aim} ms)`);
}

let phone = null;
try {
  await service.command('device', { token, id: 'eeeeeeee-0000-4000-8000-000000000005', name: 'Bench' });
  await service.command('device', { token: phoneToken, id: 'cccccccc-0000-4000-8000-000000000007', name: 'Bandlaptop' });
  await answerMemberConversation(service, conversation);
  await divadi.invoke('show_api', { path: 'device/initialize', body: { name: 'Bench', platform: 'linux', model: 'bench' } });
  await divadi.invoke('show_api', { path: 'cloud/connect', body: { code: 'divadi-cloud-1|https://divadi.nl|' + token } });
  const page = await browser.newPage({ after() {} });
  await page.goto(divadi.pageUrl);
  await openPanel(page);
  phone = await pairPhone({ service, token: phoneToken });
  await openPanel(phone.page);
  // The phone has opened its conversation and read it back.
  await phone.page.locator('#mirlState', { hasText: 'Klaar' }).waitFor();

  const floors = [];
  const figures = [];
  const phoneFigures = [];
  for (let run = 0; run < runs; run += 1) {
    floors.push(await curlRun());
    figures.push(await panelRun(page));
    phoneFigures.push(await panelRun(phone.page));
  }
  const floor = median(floors);
  console.log(`first text painted, median of ${runs}; load ${loadavg().map((load) => load.toFixed(2)).join(' ')} on ${cpus().length} processors`);
  report('desktop panel', median(figures), floor, 20);
  report('phone panel over the bridge', median(phoneFigures), floor, batching + 20);
} finally {
  await phone?.stop();
  await browser.close();
  await divadi.stop();
  await service.stop();
}
