// The compatibility layers, the details accordion and the LAN style sheet in
// Chromium, with the features they stand in for removed before they load.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { fixturePage, origin, serveFixtures } from './support/fixture-site.mjs';

const dialogBody = `
<button id="opener" type="button">Open</button>
<dialog id="dialog">
  <p>Vraag</p>
  <button id="off" type="button" disabled>Uit</button>
  <input id="field">
  <button id="ok" type="button">OK</button>
</dialog>`;

const accordionBody = `
<section id="settingsWorkspace" data-workspace="settings">
  <details id="output" open><summary id="outputSummary">Uitvoer</summary>
    <details id="routes" open><summary>Routes</summary><p>r</p></details>
  </details>
  <details id="midi"><summary id="midiSummary">MIDI</summary>
    <details id="devices" open><summary>Apparaten</summary><p>d</p></details>
  </details>
  <details id="cloud"><summary>Online</summary><p>c</p></details>
</section>
<section data-workspace="library">
  <details id="library" open><summary>Nummers</summary><p>n</p></details>
  <details id="libraryExtra" open><summary>Meer</summary><p>m</p></details>
</section>`;

const lanBody = `
<button id="scan" class="web-unavailable" type="button">Scannen</button>
<div id="songs"><div class="song-chunk"><button type="button">Een</button><button class="active" type="button">Twee</button></div></div>`;

const settingsBody = `
<button id="settings" type="button">Instellingen</button>
<button id="sendCues" type="button" data-control>Versturen</button>
<section id="panel" class="hidden"><button id="close" type="button">Sluiten</button></section>`;

const pages = {
  '/alone.html': fixturePage({ scripts: ['compat.js'], body: settingsBody }),
  '/settings.html': fixturePage({ scripts: ['fallbacks.js', 'compat.js'], body: settingsBody }),
  '/compat.html': fixturePage({ styles: ['native-compat.css', 'compat.css'], scripts: ['fallbacks.js', 'compat.js'], body: dialogBody }),
  '/native.html': fixturePage({ styles: ['native-compat.css'], scripts: ['fallbacks.js', 'native-compat.js'], body: dialogBody }),
  '/accordion.html': fixturePage({ scripts: ['details-accordion.js'], body: accordionBody }),
  '/lan.html': fixturePage({ styles: ['web.css'], body: lanBody }),
};

// The two layers differ in their class names and in the `cancel` event.
const layers = [
  { page: '/compat.html', dialog: 'compat-dialog', modal: 'compat-modal-open', legacy: true },
  { page: '/native.html', dialog: 'native-compat-dialog', modal: 'native-compat-modal', legacy: false },
];

let browser;

before(async () => {
  browser = await launchBrowser();
  await serveFixtures(browser.context, pages);
});

after(() => browser?.close());

// `remove` runs in the page before any of its scripts; `allow` names the
// faults the test causes on purpose.
async function open(t, path, remove, allow) {
  const page = await browser.newPage(t, { allow });
  if (remove) await page.addInitScript(remove);
  await page.goto(`${origin}${path}`);
  return { page };
}

const startText = (message) =>
  `De webapp kon niet volledig starten: ${message}. Vernieuw de pagina terwijl je internet hebt. Je opgeslagen gegevens blijven bewaard. OPEN APPCONTROLE`;

// Uncaught errors and unhandled rejections fill one alert box at the top of
// the page, with the link to the app check.
test('the start-error box shows uncaught errors and rejections', async (t) => {
  const thrown = /^page error: (Appbestand ontbreekt: app\.js|Browsercode kon niet worden geladen|undefined)$/;
  const { page } = await open(t, '/compat.html', null, [thrown]);
  const cases = [
    { cause: 'error', value: 'Appbestand ontbreekt: app.js', shown: 'Appbestand ontbreekt: app.js' },
    { cause: 'rejection', value: 'Browsercode kon niet worden geladen', shown: 'Browsercode kon niet worden geladen' },
    { cause: 'rejection', value: null, shown: 'Opstarten onderbroken' },
  ];
  for (const { cause, value, shown } of cases) {
    await page.evaluate(
      ({ cause, value }) => {
        if (cause === 'error') {
          setTimeout(() => {
            throw new Error(value);
          });
        } else {
          Promise.reject(value === null ? undefined : new Error(value));
        }
      },
      { cause, value },
    );
    await page.waitForFunction((text) => document.getElementById('webStartupError')?.textContent === text, startText(shown));
  }
  const box = await page.evaluate(() => {
    const boxes = document.querySelectorAll('#webStartupError');
    const link = boxes[0].querySelector('a');
    return {
      count: boxes.length,
      first: document.body.firstElementChild === boxes[0],
      tag: boxes[0].tagName,
      role: boxes[0].getAttribute('role'),
      link: [link.getAttribute('href'), link.textContent],
    };
  });
  assert.deepEqual(box, { count: 1, first: true, tag: 'P', role: 'alert', link: ['/appcontrole/', ' OPEN APPCONTROLE'] });
});

// compat.js wires the start-error box before it needs the shared
// fallbacks, so a page without them still says why it did not start.
test('a missing fallbacks script is reported in the start-error box', async (t) => {
  const { page } = await open(t, '/alone.html', null, [/^page error: .*DivadiFallbacks|installFeatures/]);
  const box = await page.waitForFunction(() => document.getElementById('webStartupError')?.textContent);
  assert.match(await box.jsonValue(), /^De webapp kon niet volledig starten: .*installFeatures/);
});

// Without the browser's own, random UUIDs are version 4, variant 10, lower
// case in the 8-4-4-4-12 groups, and differ.
test('the randomUUID fallback makes version 4 UUIDs', async (t) => {
  for (const { page: path } of layers) {
    const { page } = await open(t, path, () => {
      delete Crypto.prototype.randomUUID;
    });
    const ids = await page.evaluate(() => {
      if (Object.hasOwn(Crypto.prototype, 'randomUUID')) return null;
      return Array.from({ length: 500 }, () => crypto.randomUUID());
    });
    assert.ok(ids, path);
    for (const id of ids) assert.match(id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/, path);
    assert.equal(new Set(ids).size, ids.length, path);
  }
});

// A web view without Object.hasOwn and structuredClone is marked legacy,
// turns its faders and gets working stand-ins, replaceChildren included.
test('a legacy desktop web view gets its classes and fallbacks', async (t) => {
  const { page } = await open(t, '/native.html', () => {
    delete Object.hasOwn;
    delete window.structuredClone;
    delete Element.prototype.replaceChildren;
  });
  const seen = await page.evaluate(() => {
    const original = { a: [1, { b: 'x' }] };
    const copy = structuredClone(original);
    const holder = document.createElement('div');
    holder.append('oud', document.createElement('span'));
    holder.replaceChildren('tekst', document.createElement('b'));
    return {
      classes: ['native-legacy-webview', 'native-rotate-faders'].map((name) => document.body.classList.contains(name)),
      hasOwn: [Object.hasOwn({ a: 1 }, 'a'), Object.hasOwn({ a: 1 }, 'toString')],
      copied: JSON.stringify(copy) === JSON.stringify(original) && copy.a[1] !== original.a[1],
      children: holder.innerHTML,
    };
  });
  assert.deepEqual(seen, { classes: [true, true], hasOwn: [true, false], copied: true, children: 'tekst<b></b>' });
});

// A current web view is left alone.
test('a current desktop web view is not marked legacy', async (t) => {
  const { page } = await open(t, '/native.html');
  const classes = await page.evaluate(() => document.body.className);
  assert.equal(classes, '');
});

async function dialogState(page) {
  return page.evaluate(() => {
    const dialog = document.getElementById('dialog');
    return {
      open: dialog.open,
      modal: dialog.getAttribute('aria-modal'),
      backdrops: document.querySelectorAll('.compat-dialog-backdrop, .native-compat-backdrop').length,
      body: ['compat-modal-open', 'native-compat-modal'].filter((name) => document.body.classList.contains(name)).join(' '),
      focused: document.activeElement?.id || null,
    };
  });
}

// Without showModal, dialogs open with a backdrop and focus on the first
// enabled field, keep Tab inside, close on Escape with a `close` event and
// give focus back.
test('dialogs without showModal open, trap focus and close on Escape', async (t) => {
  for (const layer of layers) {
    const { page } = await open(t, layer.page, () => {
      delete HTMLDialogElement.prototype.showModal;
    });
    await page.focus('#opener');
    await page.evaluate(() => {
      const dialog = document.getElementById('dialog');
      window.closes = 0;
      dialog.addEventListener('close', () => (window.closes += 1));
      dialog.showModal();
    });
    const marks = await page.evaluate(() => {
      const dialog = document.getElementById('dialog');
      return [dialog.className, dialog.getAttribute('role'), document.body.classList.contains('legacy-browser')];
    });
    assert.deepEqual(marks, [layer.dialog, 'dialog', layer.legacy], layer.page);
    assert.deepEqual(await dialogState(page), { open: true, modal: 'true', backdrops: 1, body: layer.modal, focused: 'field' });

    const order = [];
    for (const key of ['Tab', 'Tab', 'Shift+Tab', 'Shift+Tab']) {
      await page.keyboard.press(key);
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(order, ['ok', 'field', 'ok', 'field'], layer.page);

    await page.keyboard.press('Escape');
    assert.deepEqual(await dialogState(page), { open: false, modal: null, backdrops: 0, body: '', focused: 'opener' });
    assert.equal(await page.evaluate(() => window.closes), 1);
  }
});

// Dialogs added after the start get the stand-in too, and opening one
// closes the other.
test('dialogs added later are upgraded and only one is open', async (t) => {
  for (const layer of layers) {
    const { page } = await open(t, layer.page, () => {
      delete HTMLDialogElement.prototype.showModal;
    });
    const seen = await page.evaluate(async () => {
      const late = document.createElement('dialog');
      late.innerHTML = '<button id="lateButton" type="button">Later</button>';
      document.body.append(late);
      await new Promise((resolve) => setTimeout(resolve));
      document.getElementById('dialog').showModal();
      late.showModal();
      return { first: document.getElementById('dialog').open, late: late.open, className: late.className, focused: document.activeElement.id };
    });
    assert.deepEqual(seen, { first: false, late: true, className: layer.dialog, focused: 'lateButton' }, layer.page);
  }
});

// Controls wait for the page shell, but settings open and close even when
// no later script runs.
test('controls start disabled and settings open without the page shell', async (t) => {
  const { page } = await open(t, '/settings.html');
  const hidden = () => page.evaluate(() => document.getElementById('panel').classList.contains('hidden'));
  assert.equal(await page.evaluate(() => document.getElementById('sendCues').disabled), true);
  await page.click('#settings');
  assert.equal(await hidden(), false);
  await page.click('#close');
  assert.equal(await hidden(), true);
});

// In the desktop layer a screen keeps its dialog open on Escape by
// preventing `cancel`.
test('a prevented cancel keeps a desktop dialog open on Escape', async (t) => {
  const { page } = await open(t, '/native.html', () => {
    delete HTMLDialogElement.prototype.showModal;
  });
  await page.evaluate(() => {
    const dialog = document.getElementById('dialog');
    dialog.addEventListener('cancel', (event) => event.preventDefault());
    dialog.showModal();
  });
  await page.keyboard.press('Escape');
  assert.equal((await dialogState(page)).open, true);
});

// Opening a settings section closes the other open one of the workspace;
// sections nested inside keep their state, other workspaces are untouched,
// and at start only the first open section of a scope stays open.
test('one open section per scope', async (t) => {
  const { page } = await open(t, '/accordion.html');
  const openIds = () => page.evaluate(() => [...document.querySelectorAll('details[open]')].map((d) => d.id));
  assert.deepEqual(await openIds(), ['output', 'routes', 'devices', 'library']);

  await page.click('#midiSummary');
  await page.waitForFunction(() => !document.getElementById('output').open);
  assert.deepEqual(await openIds(), ['routes', 'midi', 'devices', 'library']);

  await page.evaluate(() => document.getElementById('cloud').setAttribute('open', ''));
  await page.waitForFunction(() => !document.getElementById('midi').open);
  assert.deepEqual(await openIds(), ['routes', 'devices', 'cloud', 'library']);
});

// In a LAN browser unavailable features are hidden, and while following the
// inactive songs are dimmed and the active one bold.
test('the LAN style sheet hides unavailable features and marks the followed song', async (t) => {
  const { page } = await open(t, '/lan.html');
  const look = () =>
    page.evaluate(() => {
      const [inactive, active] = document.querySelectorAll('#songs button');
      const style = (element) => getComputedStyle(element);
      return {
        scan: style(document.getElementById('scan')).display,
        inactive: style(inactive).opacity,
        active: [style(active).opacity, style(active).fontWeight],
      };
    });
  assert.deepEqual((await look()).inactive, '1');
  await page.evaluate(() => document.body.classList.add('following-live'));
  assert.deepEqual(await look(), { scan: 'none', inactive: '0.42', active: ['1', '700'] });
});
