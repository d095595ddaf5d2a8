// A phone's Chromium with the LAN page, for a process test that runs the
// band's devices itself (app/tests/lan_phone.py): one JSON command a line on
// stdin, one answer a line on stdout, {value} or {error}. The page comes
// from the built LAN copy as the maker's site serves it, under the fault
// watcher; the maker's onboarding service is this driver, which answers the
// page's join request and hands over what the test approved. The browser
// may close and start again on the same profile (the phone moved), with
// other flags. Every tab keeps the list of the band statuses it showed,
// since a status can pass before anyone looks. Each start's clock stops
// once its first tab has loaded: what the page does by itself on time
// waits for the test.
//
//   node lan-phone.mjs <divadi executable>

import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

import { launchBrowser } from './browser.mjs';
import { appPath, lanCopy, makerOrigin, serveMakerSite } from './maker-site.mjs';
import { phoneAllow } from './paired-phone.mjs';
import { pauseAhead } from './shell.mjs';

const copy = lanCopy(process.argv[2]);
const serviceRoute = `${makerOrigin}/api/bandapp/v1/onboarding/`;
// The driver finishes the pages itself, in `close`.
const noTest = { after() {} };

const profile = await mkdtemp(join(tmpdir(), 'divadi-lan-phone-'));
let browser = null;
const tabs = [];
// The onboarding service's next answer to each action; what it was asked.
const answers = {};
const asked = [];

function recordStatuses() {
  window.statusesShown = [];
  new MutationObserver(() => {
    const shown = document.getElementById('webBridgeStatus')?.textContent;
    if (shown && shown !== window.statusesShown.at(-1)) window.statusesShown.push(shown);
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

async function answerService(route) {
  const action = route.request().url().slice(serviceRoute.length);
  asked.push({ action, ...JSON.parse(route.request().postData()) });
  const answer = answers[action];
  if (!answer) return route.fulfill({ status: 404, body: '' });
  return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(answer) });
}

// The LAN page has no enrolment screen of its own: the enrolment module runs
// beside it over the same stored records, and the page's own reconnect,
// which a network coming back starts, takes the new grant to the band.
async function installEnrolment(page) {
  await page.evaluate(async () => {
    const { Enrollment } = await import('/apps/zezododa/onboarding.js');
    const { Storage } = await import('/web/storage.js');
    const bridge = { error: '', disconnect() {}, activate() {} };
    const reconnect = async () => {
      window.dispatchEvent(new Event('online'));
      return true;
    };
    const enrolment = new Enrollment(new Storage(), bridge, 'setlist', reconnect);
    window.enrol = (action) => enrolment.call(action).then((ok) => ({ ok }), (error) => ({ err: error.message }));
  });
}

const ops = {
  // `args`: the Chromium flags that reach and trust the band's bridges.
  async open({ args }) {
    browser = await launchBrowser({ args, kept: profile });
    await browser.context.clock.install();
    await browser.context.grantPermissions(['local-network-access'], { origin: makerOrigin });
    await serveMakerSite(browser.context, copy);
    await browser.context.route(`${serviceRoute}*`, answerService);
  },

  // Opens the LAN page in a new tab; answers its number.
  async tab() {
    const page = await browser.newPage(noTest, { allow: phoneAllow });
    await page.addInitScript(recordStatuses);
    await page.goto(makerOrigin + appPath);
    await page.waitForFunction(() => document.getElementById('webBridgeStatus') !== null);
    if (tabs.length === 0) await pauseAhead(page);
    tabs.push(page);
    return tabs.length - 1;
  },

  // The join request of tab `tab`, answered as pending under `id`: the
  // browser id and public key it was signed with.
  async request({ tab, id }) {
    answers.request = { id, state: 'pending' };
    await installEnrolment(tabs[tab]);
    const started = await tabs[tab].evaluate(() => window.enrol('start'));
    if (started.err) throw new Error(started.err);
    const { browser_id, public_key } = asked.findLast((request) => request.action === 'request');
    return { browser_id, public_key };
  },

  // The approval with `delivery` reaches the tab at its next poll; answers
  // the enrolment's outcome.
  async deliver({ tab, delivery }) {
    answers.poll = { state: 'approved', delivery };
    answers.complete = {};
    const polled = await tabs[tab].evaluate(() => window.enrol('poll'));
    if (polled.err) throw new Error(polled.err);
    return polled.ok;
  },

  // Once tab `tab` shows one of `texts` as its band status: every status it
  // showed, which a failure names too.
  async shown({ tab, texts }) {
    const page = tabs[tab];
    const statuses = () => page.evaluate(() => window.statusesShown);
    try {
      await page.waitForFunction((wanted) => wanted.includes(document.getElementById('webBridgeStatus')?.textContent), texts);
    } catch (error) {
      throw new Error(`${error.message}\nshown: ${JSON.stringify(await statuses())}`);
    }
    return statuses();
  },

  // Finishes every tab, failing on the faults any of them met, and closes
  // the browser; its profile stays for the next start.
  async close() {
    try {
      for (const page of tabs.splice(0)) await browser.finish(page);
    } finally {
      await browser?.close();
      browser = null;
    }
  },
};

async function answer(line) {
  const { op, ...members } = JSON.parse(line);
  try {
    if (!Object.hasOwn(ops, op)) throw new Error(`unknown command ${op}`);
    // Each wait of an op is bounded: by Playwright's timeouts or by the
    // limited `evaluate` of browser.mjs.
    const value = await ops[op](members);
    return { value: value ?? null };
  } catch (error) {
    return { error: error.stack ?? String(error) };
  }
}

for await (const line of createInterface({ input: process.stdin })) {
  process.stdout.write(`${JSON.stringify(await answer(line))}\n`);
}
await browser?.close();
await rm(profile, { recursive: true, force: true });
