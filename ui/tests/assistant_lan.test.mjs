// The assistant's panel on the LAN page of a phone paired with a real
// program's browser bridge, the program linked to the online library of the
// loopback HTTPS stand-in of the maker's service: the page opens its
// conversation through the band device and a turn's first words show while
// the service still holds the rest, a conversation the service lost is
// forgotten, and a proposed song change runs once, only after UITVOEREN,
// never after ANNULEREN, 45 seconds or from a ticket sent again.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { until } from './support/browser.mjs';
import { startCloudService } from './support/cloud-service.mjs';
import { answerMemberConversation, pairPhone } from './support/paired-phone.mjs';

const token = 'divadi_token1_' + 'f'.repeat(64);
const conversation = '2f8fad5b-d9cb-469f-a165-70867728950a';
const turnKey = `POST assistant/conversations/${conversation}/turn`;
const songs = ['Alpha', 'Bravo'].map((title, at) => ({ id: `0b000000-0000-4000-8000-00000000000${at + 1}`, title }));
const event = (name, data) => `event: ${name}\ndata: ${JSON.stringify(data)}\n\n`;
const start = event('start', { role: 'member' });
const texts = {
  cancelled: 'Geannuleerd door de gebruiker. Niets uitgevoerd.',
  executed: 'Uitgevoerd op deze webapp. Geen opdracht naar de native nummerleider of MIDI.',
  usedTicket: 'Voorstel verlopen of gegevens veranderd; niets uitgevoerd.',
  expired: 'Voorstel verlopen of verbinding/gebruiker gewijzigd. Niets uitgevoerd.',
};

let service;

before(async () => {
  service = await startCloudService();
  await service.command('device', { token, id: 'ffffffff-0000-4000-8000-000000000006', name: 'Bandlaptop' });
  await answerMemberConversation(service, conversation);
});

after(() => service?.stop());

async function withPhone(t, body, { clock = false } = {}) {
  const phone = await pairPhone({ service, token, songs, clock, t });
  try {
    await body(phone.page);
  } finally {
    await phone.stop();
  }
}

const bubbles = (page) => page.locator('#mirlLog .mirl-mirl .mirl-text');
const lines = (page, opening) => page.locator('#mirlLog .mirl-line', { hasText: opening });

// Opens the panel (which opens the conversation and reads it back) when it
// is closed, and sends `text`.
async function ask(page, text) {
  if (!(await page.locator('#mirlDialog').evaluate((dialog) => dialog.open))) {
    await page.locator('#mirlOpen').waitFor({ state: 'visible' });
    await page.locator('#mirlOpen').click();
    await page.locator('#mirlState', { hasText: 'Klaar' }).waitFor();
  }
  await page.locator('#mirlInput').fill(text);
  await page.locator('#mirlSend').click();
}

// The phone's own show, as its show API answers it.
const show = (page, path = 'state', body = {}) =>
  page.evaluate(([path, body]) => window.DivadiNative.invoke('show_api', { path, body }).then((view) => view?.state ?? view), [path, body]);
const current = async (page) => (await show(page)).current ?? null;
// What a proposal's ticket holds the show to.
const standing = async (page) => {
  const view = await show(page);
  return [view.current, view.current_index, view.active_set ?? null, view.network.following_live, view.network.digest];
};

// The phone's user picks browsing alone in the follow choice: a phone that
// follows the band takes no song change of its own, nor one while the
// choice is still being made (the choice is disabled until then).
async function browseAlone(page) {
  await page.locator('#webFollowChoice').evaluate((choice) => {
    choice.value = 'self';
    choice.dispatchEvent(new Event('change'));
  });
  await page.waitForFunction(() => !document.getElementById('webFollowChoice').disabled);
  await until(async () => (await show(page)).network?.following_live === false, 'browsing alone');
}

test('a paired phone asks the assistant through the band device and the answer streams in', async (t) => {
  await withPhone(t, async (page) => {
    await service.command('stream', {
      key: turnKey,
      pieces: [start, event('text', { delta: 'Het volgende ' }), null, event('text', { delta: 'nummer is Zóë.' }), event('done', { text: 'Het volgende nummer is **Zóë**.', role: 'member', state: 'idle' })],
    });
    await ask(page, 'Wat is het volgende nummer?');
    // The first words come through the band device while the service
    // holds the rest.
    await bubbles(page).filter({ hasText: 'Het volgende' }).waitFor();
    assert.equal(await page.locator('#mirlState').textContent(), 'Mirl denkt na…');
    await service.command('open', { key: turnKey });
    const answer = bubbles(page).last();
    await answer.locator('strong').waitFor();
    assert.equal(await page.locator('#mirlState').textContent(), 'Klaar');
    assert.equal(await answer.locator('strong').textContent(), 'Zóë');
    const body = JSON.parse((await service.command('bodies', { key: turnKey })).at(-1));
    assert.equal(body.message, 'Wat is het volgende nummer?');
    assert.equal(body.context.screen, 'hoofdscherm');
    assert.equal(await page.evaluate(() => localStorage.getItem('mirl.web.conversation.v1')), conversation);

    // A conversation the service no longer has: forgotten, and the question
    // back in the input for a new one.
    await service.command('stream', { key: turnKey, pieces: [start, event('error', { error: 'Gesprek verlopen.', expired: true })] });
    await page.locator('#mirlInput').fill('En daarna?');
    await page.locator('#mirlSend').click();
    await page.locator('#mirlLog .mirl-warning', { hasText: 'Gesprek verlopen. Typ je vraag opnieuw; er start een nieuw gesprek.' }).waitFor();
    assert.equal(await page.locator('#mirlInput').inputValue(), 'En daarna?');
    assert.equal(await page.evaluate(() => localStorage.getItem('mirl.web.conversation.v1')), null);
  });
});

const navigation = { id: 'toolu_2', name: 'setlist_navigation', input: { action: 'song', id: songs[1].id, reason: 'Volgende op de lijst' }, kind: 'confirm' };

// Asks for the song change; answers the card once it is shown, with the
// number of turns the service had by then.
async function proposed(page) {
  await service.command('stream', { key: turnKey, pieces: [start, event('done', { text: '', role: 'member', state: 'tools', tool_calls: [navigation] })] });
  await ask(page, 'Zet Bravo klaar');
  const proposal = page.locator('#mirlCards .mirl-card');
  await proposal.waitFor();
  await service.command('stream', { key: turnKey, pieces: [start, event('done', { text: 'Gedaan.', role: 'member', state: 'idle' })] });
  return { proposal, turns: (await service.command('bodies', { key: turnKey })).length };
}

// The one tool result the service got after the card, once the panel is done.
async function resultAfter(page, turns) {
  await page.locator('#mirlState', { hasText: /^Klaar$/ }).waitFor();
  const bodies = await service.command('bodies', { key: turnKey });
  assert.equal(bodies.length, turns + 1, 'one turn carries the result of the card');
  const results = JSON.parse(bodies.at(-1)).tool_results;
  assert.equal(results.length, 1);
  assert.equal(results[0].tool_use_id, navigation.id);
  return results[0];
}

test('a proposed song change runs once, and neither ANNULEREN nor its ticket sent again runs anything', async (t) => {
  await withPhone(t, async (page) => {
    await browseAlone(page);
    await show(page, 'song/select', { id: songs[0].id, index: 0 });
    assert.equal(await current(page), songs[0].id);
    const where = await standing(page);

    // UITVOEREN pressed twice in a row.
    const first = await proposed(page);
    assert.match(await first.proposal.locator('h3').textContent(), /^Mirl stelt voor: Kiezen: Bravo$/);
    assert.equal(await current(page), songs[0].id, 'nothing runs before the choice');
    await first.proposal.getByRole('button', { name: 'UITVOEREN' }).evaluate((button) => {
      button.click();
      button.click();
    });
    assert.deepEqual(await resultAfter(page, first.turns), { tool_use_id: navigation.id, content: texts.executed });
    assert.equal(await current(page), songs[1].id);
    assert.equal(await lines(page, /^Uitgevoerd: /).count(), 1);
    const journal = await page.locator('#mirlJournal li').allTextContents();
    assert.equal(journal.filter((line) => line.includes('setlist_navigation · uitgevoerd')).length, 1, journal.join('\n'));

    // The show back where the card found it: its ticket, the page's first,
    // sent again still runs nothing.
    await show(page, 'song/select', { id: songs[0].id, index: 0 });
    assert.deepEqual(await standing(page), where);
    const again = await page.evaluate(() =>
      window.DivadiWeb.mirl.cross.request('setlist', { op: 'execute', ticket: '1' }).then((value) => ({ value }), (error) => ({ error: error.message })),
    );
    assert.deepEqual(again, { error: texts.usedTicket });
    assert.equal(await current(page), songs[0].id);

    const cancelled = await proposed(page);
    await cancelled.proposal.getByRole('button', { name: 'ANNULEREN' }).click();
    assert.deepEqual(await resultAfter(page, cancelled.turns), { tool_use_id: navigation.id, content: texts.cancelled, is_error: true });
    assert.equal(await lines(page, /^Geannuleerd: /).count(), 1);
    assert.equal(await current(page), songs[0].id);
  });
});

test('a card left for 45 seconds on the phone runs nothing', async (t) => {
  await withPhone(
    t,
    async (page) => {
      await browseAlone(page);
      const before = await current(page);
      const late = await proposed(page);
      await page.clock.fastForward(45_001);
      await late.proposal.getByRole('button', { name: 'UITVOEREN' }).click();
      assert.deepEqual(await resultAfter(page, late.turns), { tool_use_id: navigation.id, content: texts.expired, is_error: true });
      await page.locator('#mirlLog .mirl-line').getByText('Niet gelukt: ' + texts.expired, { exact: true }).waitFor();
      assert.equal(await current(page), before);
    },
    { clock: true },
  );
});
