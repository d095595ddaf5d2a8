// The assistant's panel on the LAN page of a phone paired with a real
// program's browser bridge, the program linked to the online library of the
// loopback HTTPS stand-in of the maker's service: the page opens its
// conversation through the band device and a turn's answer streams into the
// panel, and a conversation the service lost is forgotten. (The device relays text in batches as further events come, so the
// first words are not watched while the service holds the rest.)

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { certifyBridge } from './support/band-bridge.mjs';
import { launchBrowser, limited } from './support/browser.mjs';
import { startCloudService } from './support/cloud-service.mjs';
import { freePort, startDivadi } from './support/divadi.mjs';
import { lanCopy, serveMakerSite } from './support/maker-site.mjs';
import { showApi } from './support/shell.mjs';

const executable = process.env.DIVADI_EXECUTABLE;
assert.ok(executable, 'DIVADI_EXECUTABLE must name the program');
const copy = lanCopy(executable);
const token = 'divadi_token1_' + 'f'.repeat(64);
const conversation = '2f8fad5b-d9cb-469f-a165-70867728950a';
const turnKey = `POST assistant/conversations/${conversation}/turn`;
const paired = 'Klaar. Je bibliotheek is opgeslagen en dit apparaat volgt automatisch zodra de bandleider deelt.';
const event = (name, data) => `event: ${name}\ndata: ${JSON.stringify(data)}\n\n`;

let service;

before(async () => {
  service = await startCloudService();
  await service.command('device', { token, id: 'ffffffff-0000-4000-8000-000000000006', name: 'Bandlaptop' });
  await service.command('answer', { key: 'GET assistant', status: 200, body: '{"channel":"web","role":"member","ready":true}' });
  await service.command('answer', {
    key: 'POST assistant/conversations',
    status: 201,
    body: JSON.stringify({ id: conversation, role: 'member', expires_at: 4102444800 }),
  });
  await service.command('answer', {
    key: `GET assistant/conversations/${conversation}`,
    status: 200,
    body: JSON.stringify({ messages: [], conversation: { role: 'member', state: 'idle', pending: [] } }),
  });
});

after(() => service?.stop());

// Until `holds(value of show_api path)`.
function until(divadi, path, holds) {
  return limited(
    (async () => {
      while (!holds(await showApi(divadi, path))) await new Promise((resolve) => setTimeout(resolve, 50));
    })(),
    path,
  );
}

test('a paired phone asks the assistant through the band device and the answer streams in', async (t) => {
  const divadi = await startDivadi({ env: { ...service.environment, DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` } });
  let browser = null;
  let page = null;
  try {
    const band = await certifyBridge(divadi);
    await showApi(divadi, 'device/initialize', { name: 'Bandlaptop', platform: 'linux', model: 'test' });
    await showApi(divadi, 'cloud/connect', { code: 'divadi-cloud-1|https://divadi.nl|' + token });
    await until(divadi, 'cloud/status', (status) => status.name === 'Bandlaptop' && !status.busy);
    await until(divadi, 'bridge/status', (status) => status.ready);
    browser = await launchBrowser({ args: band.flags });
    await browser.context.grantPermissions(['local-network-access'], { origin: new URL((await showApi(divadi, 'bridge/pair', {})).url).origin });
    await serveMakerSite(browser.context, copy);
    const { url } = await showApi(divadi, 'bridge/pair', {});
    page = await browser.newPage(t, { allow: [/divadi\.nl\/api\//, /divadi\.local/] });
    await page.goto(url);
    await page.waitForFunction((text) => document.getElementById('webPairStatus')?.textContent === text, paired);

    await service.command('stream', {
      key: turnKey,
      pieces: [event('start', { role: 'member' }), event('text', { delta: 'Het volgende ' }), event('text', { delta: 'nummer is Zóë.' }), event('done', { text: 'Het volgende nummer is **Zóë**.', role: 'member', state: 'idle' })],
    });
    await page.locator('#mirlOpen').waitFor({ state: 'visible' });
    await page.locator('#mirlOpen').click();
    // The panel has opened the conversation and read it back.
    await page.locator('#mirlState', { hasText: 'Klaar' }).waitFor();
    await page.locator('#mirlInput').fill('Wat is het volgende nummer?');
    await page.locator('#mirlSend').click();
    const answer = page.locator('#mirlLog .mirl-mirl .mirl-text').last();
    await answer.locator('strong').waitFor();
    assert.equal(await page.locator('#mirlState').textContent(), 'Klaar');
    assert.equal(await answer.locator('strong').textContent(), 'Zóë');
    const body = JSON.parse((await service.command('bodies', { key: turnKey })).at(-1));
    assert.equal(body.message, 'Wat is het volgende nummer?');
    assert.equal(body.context.screen, 'hoofdscherm');
    assert.equal(await page.evaluate(() => localStorage.getItem('mirl.web.conversation.v1')), conversation);

    // A conversation the service no longer has: forgotten, and the question
    // back in the input for a new one.
    await service.command('stream', { key: turnKey, pieces: [event('start', { role: 'member' }), event('error', { error: 'Gesprek verlopen.', expired: true })] });
    await page.locator('#mirlInput').fill('En daarna?');
    await page.locator('#mirlSend').click();
    await page.locator('#mirlLog .mirl-warning', { hasText: 'Gesprek verlopen. Typ je vraag opnieuw; er start een nieuw gesprek.' }).waitFor();
    assert.equal(await page.locator('#mirlInput').inputValue(), 'En daarna?');
    assert.equal(await page.evaluate(() => localStorage.getItem('mirl.web.conversation.v1')), null);
  } finally {
    try {
      if (page) await browser.finish(page);
    } finally {
      await browser?.close();
      await divadi.stop();
    }
  }
});
