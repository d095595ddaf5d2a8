// A phone paired with a real program's browser bridge, the program linked to
// the online library of the cloud stand-in (cloud-service.mjs) under
// `token`, which the stand-in must know as a device: the LAN page served as
// the maker's site serves it, signed in, with the program's songs.
//
// `pairPhone({service, token, songs, clock, t})` answers {divadi, browser,
// page, stop}; `clock` puts the phone's browser on Playwright's clock before
// the page loads; `t` is the test whose fault watch the page is under (a
// bench passes none). `stop()` finishes the page, closes the browser and
// stops the program. `answerMemberConversation` readies the stand-in for the
// assistant panel.

import { certifyBridge } from './band-bridge.mjs';
import { launchBrowser, limited } from './browser.mjs';
import { freePort, startDivadi } from './divadi.mjs';
import { lanCopy, serveMakerSite } from './maker-site.mjs';
import { addItems, showApi } from './shell.mjs';

export const pairedText = 'Klaar. Je bibliotheek is opgeslagen en dit apparaat volgt automatisch zodra de bandleider deelt.';

// The maker's API answers 404 and the page tries the band device's other
// names; neither is a fault of the page.
export const phoneAllow = [/divadi\.nl\/api\//, /divadi\.local/];

// The service's answers for a member's web conversation `conversation`:
// ready, opened, nothing said yet.
export async function answerMemberConversation(service, conversation) {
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
}

// Until `holds(value of show_api path)`.
function until(divadi, path, holds) {
  return limited(
    (async () => {
      while (!holds(await showApi(divadi, path))) await new Promise((resolve) => setTimeout(resolve, 50));
    })(),
    path,
  );
}

export async function pairPhone({ service, token, songs = [], clock = false, t = { after() {} }, allow = [] }) {
  const divadi = await startDivadi({ env: { ...service.environment, DIVADI_BROWSER_TEST_BIND: `127.0.0.1:${await freePort()}` } });
  let browser = null;
  let page = null;
  const stop = async () => {
    try {
      if (page) await browser.finish(page);
    } finally {
      await browser?.close();
      await divadi.stop();
    }
  };
  try {
    const band = await certifyBridge(divadi);
    await showApi(divadi, 'device/initialize', { name: 'Bandlaptop', platform: 'linux', model: 'test' });
    await addItems(divadi, { songs });
    await showApi(divadi, 'cloud/connect', { code: 'divadi-cloud-1|https://divadi.nl|' + token });
    await until(divadi, 'cloud/status', (status) => status.name === 'Bandlaptop' && !status.busy);
    await until(divadi, 'bridge/status', (status) => status.ready);
    browser = await launchBrowser({ args: band.flags });
    const { url } = await showApi(divadi, 'bridge/pair', {});
    await browser.context.grantPermissions(['local-network-access'], { origin: new URL(url).origin });
    await serveMakerSite(browser.context, lanCopy(process.env.DIVADI_EXECUTABLE));
    page = await browser.newPage(t, { allow: [...phoneAllow, ...allow] });
    if (clock) await page.clock.install();
    await page.goto(url);
    await page.waitForFunction((text) => document.getElementById('webPairStatus')?.textContent === text, pairedText);
    return { divadi, browser, page, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}
