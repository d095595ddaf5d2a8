// The assistant's panel on the desktop page of a real headless program,
// linked to the online library of the loopback HTTPS stand-in of the
// maker's service: the open button only while the service says `ready`, a
// turn's text painted while the service still holds the rest, the answer's
// Markdown as elements with outside markup left as text, and a proposed
// song change that runs once, only after UITVOEREN, however often it is
// pressed, and never from a ticket that was used before.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launchBrowser } from './support/browser.mjs';
import { startCloudService } from './support/cloud-service.mjs';
import { startDivadi } from './support/divadi.mjs';
import { addItems, selectSong, settled, showApi, state } from './support/shell.mjs';

const token = 'divadi_token1_' + 'd'.repeat(64);
const deviceId = 'dddddddd-0000-4000-8000-000000000004';
const conversation = '0f8fad5b-d9cb-469f-a165-70867728950e';
const turnKey = `POST assistant/conversations/${conversation}/turn`;
const songs = ['Eerste', 'Tweede', 'Derde'].map((title, at) => ({ id: `5a1e0000-0000-4000-8000-00000000000${at + 1}`, title }));

const event = (name, data) => `event: ${name}\ndata: ${JSON.stringify(data)}\n\n`;

// Chromium reports a no-store fetch whose body a reader took to its end as
// aborted (playwright issue 42742); the page has the whole stream by then,
// which each test checks through the state line the end of a turn sets.
const streamedEnd = /^failed request: http:\/\/127\.0\.0\.1:\d+\/invoke\/mirl_turn \(net::ERR_ABORTED\)$/;

let service;
let browser;

// A linked program and its page (on `on`, a browser of the test's own, with
// `init` run before the page's scripts); both end with the test.
async function withPanel(t, body, { on = browser, clock = false, init = null } = {}) {
  const divadi = await startDivadi({ env: service.environment });
  let page = null;
  try {
    await linked(divadi);
    const prepare = body(divadi);
    page = await on.newPage(t, { allow: [streamedEnd] });
    if (clock) await page.clock.install();
    if (init) await page.addInitScript(init);
    await page.goto(divadi.pageUrl);
    await page.waitForFunction(() => !document.getElementById('setSelect').disabled);
    await settled(page);
    await prepare(page);
  } finally {
    try {
      if (page) await on.finish(page);
    } finally {
      await divadi.stop();
    }
  }
}

const readyStatus = '{"ready":true,"role":"lid"}';

before(async () => {
  service = await startCloudService();
  await service.command('device', { token, id: deviceId, name: 'Anna' });
  await service.command('answer', { key: 'GET assistant', status: 200, body: readyStatus });
  await service.command('answer', { key: 'POST assistant/conversations', status: 200, body: JSON.stringify({ id: conversation }) });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await service?.stop();
});

async function linked(divadi) {
  await showApi(divadi, 'device/initialize', { name: 'Toestel', platform: 'linux', model: 'test' });
  await addItems(divadi, { songs });
  await showApi(divadi, 'cloud/connect', { code: 'divadi-cloud-1|https://divadi.nl|' + token });
}

const bubbles = (page) => page.locator('#mirlLog .mirl-mirl .mirl-text');

const isCall = (request, command) => request.url().endsWith('/invoke/' + command);

// Answers the service's status `status` and `body`, lets the page check
// again and waits until the page has the answer.
async function statusChecked(page, status, body) {
  await service.command('answer', { key: 'GET assistant', status, body });
  const answered = page.waitForEvent('requestfinished', (request) => isCall(request, 'mirl_api') && request.postDataJSON().path === '');
  // A new epoch first, so the check cannot join one asked before.
  await page.evaluate(() => {
    window.dispatchEvent(new Event('divadi-idle'));
    window.dispatchEvent(new Event('focus'));
  });
  await answered;
  await settled(page);
}

test('the open button shows exactly while the service answers ready', async (t) => {
  t.after(() => service.command('answer', { key: 'GET assistant', status: 200, body: readyStatus }));
  await service.command('answer', { key: 'GET assistant', status: 200, body: '{"ready":false,"role":"lid"}' });
  await withPanel(t, () => async (page) => {
    const button = page.locator('#mirlOpen');
    for (const [status, body] of [
      [200, '{"ready":false,"role":"lid"}'],
      [200, '{"role":"lid"}'],
      [503, '{"error":"Even niet"}'],
    ]) {
      await statusChecked(page, status, body);
      assert.equal(await button.isHidden(), true, `${status} ${body}`);
    }
    await statusChecked(page, 200, readyStatus);
    await button.waitFor({ state: 'visible' });
    await statusChecked(page, 200, '{"ready":false,"role":"lid"}');
    assert.equal(await button.isHidden(), true, 'hidden again once not ready');
  });
});

async function ask(page, text) {
  if (!(await page.locator('#mirlDialog').evaluate((dialog) => dialog.open))) await page.locator('#mirlOpen').click();
  await page.locator('#mirlInput').fill(text);
  await page.locator('#mirlSend').click();
}

test('a turn streams into the panel and its Markdown stays text', async (t) => {
  await withPanel(t, (divadi) => async (page) => {
    await service.command('stream', {
      key: turnKey,
      pieces: [
        event('text', { delta: 'Hallo, ik ' }),
        null,
        event('text', { delta: 'kijk even <img src=x>.' }),
        event('done', { text: 'Hallo, ik kijk **even** `<img src=x>`.', state: 'idle' }),
      ],
    });
    await page.locator('#mirlOpen').waitFor({ state: 'visible' });
    await ask(page, 'Wat is het volgende nummer?');
    // The first piece is painted while the service holds the rest.
    await assert.doesNotReject(bubbles(page).filter({ hasText: 'Hallo, ik' }).waitFor());
    assert.equal(await page.locator('#mirlState').textContent(), 'Mirl denkt na…');
    await service.command('open', { key: turnKey });
    await page.locator('#mirlState', { hasText: 'Klaar' }).waitFor();
    const answer = bubbles(page).last();
    assert.equal(await answer.locator('strong').textContent(), 'even');
    assert.equal(await answer.locator('code').textContent(), '<img src=x>');
    assert.equal(await page.locator('#mirlLog img').count(), 0);
    const [sent] = await service.command('bodies', { key: turnKey });
    const body = JSON.parse(sent);
    assert.equal(body.message, 'Wat is het volgende nummer?');
    assert.equal(body.context.app, 'Zezododa');
    assert.equal(body.context.screen, 'hoofdscherm');
  });
});

const navigation = { id: 'toolu_1', name: 'setlist_navigation', input: { action: 'song', id: songs[1].id, reason: 'Volgende op de lijst' }, kind: 'confirm' };

// Asks for the song change; answers the card once it is shown.
async function proposed(page) {
  await service.command('stream', { key: turnKey, pieces: [event('done', { text: '', state: 'tools', tool_calls: [navigation] })] });
  await ask(page, 'Zet Tweede klaar');
  const proposal = page.locator('#mirlCards .mirl-card');
  await proposal.waitFor();
  await service.command('stream', { key: turnKey, pieces: [event('done', { text: 'Gedaan.', state: 'idle' })] });
  return proposal;
}

// The tool result the service got last.
async function lastResult() {
  const bodies = await service.command('bodies', { key: turnKey });
  const results = JSON.parse(bodies.at(-1)).tool_results;
  assert.equal(results.length, 1);
  assert.equal(results[0].tool_use_id, navigation.id);
  return results[0];
}

test('a proposed song change runs once and only after UITVOEREN', async (t) => {
  await withPanel(t, (divadi) => async (page) => {
    await page.locator('#mirlOpen').waitFor({ state: 'visible' });
    const proposal = await proposed(page);
    assert.match(await proposal.locator('h3').textContent(), /^Mirl stelt voor: /);
    assert.equal(await proposal.locator('.mirl-reason').textContent(), 'Waarom: Volgende op de lijst');
    assert.equal((await state(divadi)).current ?? null, null, 'nothing runs before the choice');
    await proposal.getByRole('button', { name: 'UITVOEREN' }).click();
    await page.locator('#mirlLog .mirl-line', { hasText: /^Uitgevoerd: / }).waitFor();
    await bubbles(page).filter({ hasText: 'Gedaan.' }).waitFor();
    assert.equal((await state(divadi)).current, songs[1].id);
    assert.equal(await proposal.count(), 0);
    assert.equal((await lastResult()).is_error, undefined);
    const journal = await page.locator('#mirlJournal li').allTextContents();
    assert.ok(journal.some((line) => line.includes('setlist_navigation · uitgevoerd')), journal.join('\n'));
  });
});

// The tickets of the song-change executes the page sends, as they go out.
function executesOf(page) {
  const tickets = [];
  page.on('request', (request) => {
    if (isCall(request, 'mirl_tool') && request.postDataJSON().body?.op === 'execute') tickets.push(request.postDataJSON().body.ticket);
  });
  return tickets;
}

test('UITVOEREN pressed twice changes the song once', async (t) => {
  await withPanel(t, (divadi) => async (page) => {
    const executes = executesOf(page);
    await page.locator('#mirlOpen').waitFor({ state: 'visible' });
    const proposal = await proposed(page);
    const turns = (await service.command('bodies', { key: turnKey })).length;
    await proposal.getByRole('button', { name: 'UITVOEREN' }).evaluate((button) => {
      button.click();
      button.click();
    });
    await bubbles(page).filter({ hasText: 'Gedaan.' }).waitFor();
    assert.equal(executes.length, 1, executes.join());
    assert.equal((await service.command('bodies', { key: turnKey })).length, turns + 1);
    assert.equal((await lastResult()).is_error, undefined);
    assert.equal(await page.locator('#mirlLog .mirl-line', { hasText: /^Uitgevoerd: / }).count(), 1);
    assert.equal((await state(divadi)).current, songs[1].id);
  });
});

test('a ticket that was used before changes nothing and the panel says why', async (t) => {
  await withPanel(t, (divadi) => async (page) => {
    const executes = executesOf(page);
    await page.locator('#mirlOpen').waitFor({ state: 'visible' });
    await (await proposed(page)).getByRole('button', { name: 'UITVOEREN' }).click();
    await bubbles(page).filter({ hasText: 'Gedaan.' }).waitFor();
    assert.equal((await state(divadi)).current, songs[1].id);
    const [used] = executes;
    await selectSong(divadi, songs[0].id);

    // The next card's execute goes out with the ticket used before.
    await page.route('**/invoke/mirl_tool', (route) => {
      const args = route.request().postDataJSON();
      if (args.body?.op !== 'execute') return route.continue();
      return route.continue({ postData: JSON.stringify({ ...args, body: { ...args.body, ticket: used } }) });
    });
    await (await proposed(page)).getByRole('button', { name: 'UITVOEREN' }).click();
    await bubbles(page).filter({ hasText: 'Gedaan.' }).nth(1).waitFor();
    const refused = 'Mislukt: Voorstel verlopen of al gebruikt; vraag een nieuw voorstel. Niets herhaald.';
    assert.deepEqual(await lastResult(), { tool_use_id: navigation.id, content: refused, is_error: true });
    await page.locator('#mirlLog .mirl-line').getByText('Niet gelukt: ' + refused, { exact: true }).waitFor();
    assert.equal((await state(divadi)).current, songs[0].id);
  });
});

test('ANNULEREN runs nothing, and neither does a card left for 45 seconds', async (t) => {
  const own = await launchBrowser();
  t.after(() => own.close());
  await withPanel(
    t,
    (divadi) => async (page) => {
      await page.locator('#mirlOpen').waitFor({ state: 'visible' });
      const cancelled = await proposed(page);
      await cancelled.getByRole('button', { name: 'ANNULEREN' }).click();
      await bubbles(page).filter({ hasText: 'Gedaan.' }).waitFor();
      assert.deepEqual(await lastResult(), { tool_use_id: navigation.id, content: 'Geannuleerd door de gebruiker. Niets uitgevoerd.', is_error: true });
      assert.ok(await page.locator('#mirlLog .mirl-line', { hasText: /^Geannuleerd: / }).count());
      assert.equal((await state(divadi)).current ?? null, null, 'nothing runs after ANNULEREN');

      const late = await proposed(page);
      await page.clock.fastForward(45_001);
      await late.getByRole('button', { name: 'UITVOEREN' }).click();
      await page.locator('#mirlLog .mirl-line', { hasText: /^Niet gelukt: Voorstel verlopen/ }).waitFor();
      await page.locator('#mirlState', { hasText: 'Klaar' }).waitFor();
      const expired = await lastResult();
      assert.equal(expired.is_error, true);
      assert.equal(expired.content, 'Voorstel verlopen of verbinding/gebruiker gewijzigd. Niets uitgevoerd.');
      assert.equal((await state(divadi)).current ?? null, null);
    },
    { on: own, clock: true },
  );
});

// Runs before the page's scripts, on the page's clock: the page time at
// which the evening question's three-minute wait was set.
function recordEveningWait() {
  const setTimer = window.setTimeout;
  window.setTimeout = function (run, delay, ...rest) {
    if (delay === 180_000) window.eveningArmedAt = Date.now();
    return setTimer.call(this, run, delay, ...rest);
  };
}

test('the evening question comes once after three minutes and JA asks Mirl to propose it', async (t) => {
  const own = await launchBrowser();
  t.after(() => own.close());
  const question = { ask: true, question: 'Ben je er vrijdagavond bij?', date: '2026-12-18', period: 'avond' };
  await service.command('answer', { key: 'POST assistant/evening', status: 200, body: JSON.stringify(question) });
  await withPanel(
    t,
    () => async (page) => {
      await service.command('stream', { key: turnKey, pieces: [event('done', { text: 'Ik stel het voor.', state: 'idle' })] });
      await page.locator('#mirlOpen').waitFor({ state: 'visible' });
      // The page's clock ran on while it loaded: count from the moment the
      // question's wait was set, with the clock held still.
      const armed = await (await page.waitForFunction(() => window.eveningArmedAt)).jsonValue();
      await page.clock.pauseAt(armed + 179_000);
      assert.equal(await page.locator('.mirl-evening').count(), 0);
      await page.clock.runFor(2_000);
      const box = page.locator('.mirl-evening');
      await box.waitFor();
      await page.clock.resume();
      assert.equal(await box.locator('p').first().textContent(), question.question);
      assert.equal(await box.locator('p').nth(1).textContent(), 'Je antwoord wordt pas na bevestiging opgeslagen.');
      await box.getByRole('button', { name: 'JA' }).click();
      await bubbles(page).filter({ hasText: 'Ik stel het voor.' }).waitFor();
      const body = JSON.parse((await service.command('bodies', { key: turnKey })).at(-1));
      assert.equal(body.message, 'Ik ben op 2026-12-18 (avond) wel aanwezig. Lees mijn beschikbaarheid en stel dit voor in de bandagenda.');
      await page.clock.fastForward(400_000);
      assert.equal(await page.locator('.mirl-evening').count(), 0);
      assert.equal((await service.command('bodies', { key: 'POST assistant/evening' })).length, 1);
    },
    { on: own, clock: true, init: recordEveningWait },
  );
});
