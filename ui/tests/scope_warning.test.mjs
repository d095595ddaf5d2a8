// The warning under the current song whose lyrics the current scope cannot
// read, in Chromium with the shipped script.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { fixturePage, origin, serveFixtures } from './support/fixture-site.mjs';

const body = `
<p id="scopeReadWarning" class="hidden"></p>
<button id="openLyrics" type="button">SONGTEKST</button>`;

const pages = { '/scope.html': fixturePage({ styles: ['style.css'], scripts: ['scope-ui.js'], body }) };

let browser;

before(async () => {
  browser = await launchBrowser();
  await serveFixtures(browser.context, pages);
});

after(() => browser?.close());

// Only a blocked current song gets the warning and a closed reader; the
// warning goes again when the song or the block changes.
test('scope warning follows the current song', async (t) => {
  const page = await browser.newPage(t);
  await page.goto(`${origin}/scope.html`);
  const cases = [
    { view: { current: 'a', view: { blocked: ['a'] } }, warned: true },
    { view: { current: 'b', view: { blocked: ['a'] } }, warned: false },
    { view: { current: null, view: { blocked: ['a'] } }, warned: false },
    { view: { current: 'a', view: { blocked: [] } }, warned: false },
    { view: { current: 'a' }, warned: false },
  ];
  for (const { view, warned } of cases) {
    const seen = await page.evaluate((given) => {
      const open = document.getElementById('openLyrics');
      open.disabled = false;
      const screen = window.initScopeControls({ read: () => given });
      screen.render();
      const line = document.getElementById('scopeReadWarning');
      return { text: line.textContent, hidden: line.classList.contains('hidden'), disabled: open.disabled };
    }, view);
    const text = warned ? 'Deze songtekst kan niet worden geladen door een verschil in eerder opgeslagen gegevens.' : '';
    assert.deepEqual(seen, { text, hidden: !warned, disabled: warned }, JSON.stringify(view));
  }
});
