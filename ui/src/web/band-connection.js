// The band-connection panel of a page from the maker's site: whether this
// browser reaches a band device, direct links to the devices' local pages,
// and the automatic move to such a page once a device there proves itself.

import { $, button, el, messageOf } from '../lib/dom.js';
import { localDestinations } from './access-rules.js';
import { AutoFollow } from './auto-follow.js';
import { connectionHelp, connectionLinks, connectionStatus, lastOpenedFirst, texts } from './connection-rules.js';
import { ensureWebAccess } from './login-form.js';
import { renewWebAccess } from './password-access.js';

const panelIds = { setlist: 'localSetlistHandoff', mix: 'localMixHandoff' };

function buildPanel(service) {
  const status = el('p', { className: 'section-status', id: `${panelIds[service]}Status` });
  status.setAttribute('role', 'status');
  status.setAttribute('aria-live', 'polite');
  const help = el('p', { className: 'section-hint' });
  const links = el('ul', { className: 'web-band-links' });
  const otherLinks = el('ul', { className: 'web-band-links' });
  const other = el('details', { className: 'hidden' }, [el('summary', { textContent: texts.otherRoute }), otherLinks]);
  const retry = button(`${panelIds[service]}Retry`, texts.retry);
  const whoAmI = service === 'mix' ? button('localMixWhoAmI', texts.whoAmI) : null;
  const section = el('section', { id: panelIds[service], className: 'web-band-connection' }, [
    status,
    el('details', {}, [el('summary', { textContent: texts.help }), help, links, other, el('div', { className: 'button-row' }, [retry, whoAmI])]),
  ]);
  section.setAttribute('aria-label', texts.label);
  const main = document.querySelector('main') ?? document.body;
  main.prepend(section);
  return { status, help, links, otherLinks, other, retry, whoAmI };
}

// A page where the automatic move may act: visible, awake, no dialog or
// login open and no bridge request or stream under way.
function undisturbed(bridge) {
  return (
    !document.hidden &&
    !window.DivadiActivity?.sleeping &&
    !document.querySelector('dialog[open], #webLoginScreen') &&
    (bridge?.pendingRequests ?? 0) === 0
  );
}

// A link to one of the band's local pages; opening it remembers it as the
// last one opened.
function destinationLink(storage, service, entry) {
  const anchor = el('a', { href: entry.url, textContent: entry.text, rel: 'noreferrer', referrerPolicy: 'no-referrer' });
  anchor.addEventListener('click', () => {
    storage.update(`web-local-${service}`, () => ({ id: entry.id })).catch(() => {});
  });
  return el('li', {}, [anchor]);
}

// The band's local pages, the last one opened first, and whether the
// member chose to browse on their own.
async function destinationsOf(storage, service) {
  const [record, follow, last] = await Promise.all([
    storage.get(`web-password-${service}`),
    storage.get('web-follow'),
    storage.get(`web-local-${service}`),
  ]);
  const selfChosen = service === 'setlist' && follow?.enabled === false;
  return { selfChosen, destinations: lastOpenedFirst(localDestinations(record, service, Date.now()), last?.id) };
}

function showDestinations(parts, service, { selfChosen, destinations }, link) {
  parts.help.textContent = connectionHelp(service, { selfChosen, known: destinations.length > 0 });
  const { main, other } = connectionLinks(destinations);
  parts.links.replaceChildren(...main.map(link));
  parts.otherLinks.replaceChildren(...other.map(link));
  parts.other.classList.toggle('hidden', other.length === 0);
}

// Options: `bridge` (its `ready`, `target`, `pendingRequests`, `reconnect`
// and "status" events) and `connected()`. Only on HTTPS pages, once a page.
export function offerLocalMix(storage, service, { bridge = null, connected = () => !!bridge?.ready } = {}) {
  if (location.protocol !== 'https:' || $(panelIds[service])) return null;
  const parts = buildPanel(service);
  let phase = 'offline';
  let destinationName = '';
  let selfChosen = false;

  const show = ({ state, text }) => {
    parts.status.dataset.state = state;
    parts.status.textContent = text;
  };
  const render = () =>
    show(connectionStatus({ connected: connected(), targetName: bridge?.target?.name, selfChosen, phase, destinationName }));

  async function refresh() {
    const found = await destinationsOf(storage, service);
    selfChosen = found.selfChosen;
    showDestinations(parts, service, found, (entry) => destinationLink(storage, service, entry));
    render();
  }

  const auto = new AutoFollow({
    storage,
    service,
    navigate: (url) => location.replace(url),
    connected,
    visible: () => undisturbed(bridge),
    session: sessionStorage,
    onStatus: (state, destination) => {
      phase = state;
      destinationName = destination?.name ?? '';
      render();
    },
  });

  async function retry() {
    phase = 'searching';
    render();
    try {
      await renewWebAccess(storage, service, { force: true }).catch(() => false);
      await refresh();
      auto.wake();
      await bridge?.reconnect();
      render();
    } catch (error) {
      phase = 'offline';
      show({ state: 'offline', text: `${connectionStatus({ phase }).text} · ${messageOf(error)}` });
    }
  }
  parts.retry.addEventListener('click', retry);
  parts.whoAmI?.addEventListener('click', async () => {
    if (await ensureWebAccess(storage, service, { force: true, changeMember: true })) location.reload();
  });

  const wake = () => refresh().catch(() => {}).finally(() => auto.wake());
  for (const type of ['online', 'divadi-access-changed', 'divadi-follow-choice', 'divadi-endpoints-changed']) window.addEventListener(type, wake);
  document.addEventListener('visibilitychange', wake);
  for (const type of ['pageshow', 'divadi-wake']) window.addEventListener(type, () => auto.start());
  for (const type of ['pagehide', 'divadi-idle']) window.addEventListener(type, () => auto.stop());
  bridge?.addEventListener('status', render);

  refresh()
    .catch(() => {})
    .finally(() => {
      auto.start();
      renewWebAccess(storage, service, { force: true }).catch(() => false).then(refresh).catch(() => {});
    });
  return { refresh, render, stop: () => auto.stop() };
}
