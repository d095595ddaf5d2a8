// The web logout: after the user's confirmation every window of the web
// apps on this browser address freezes, and this one wipes what they keep
// here. Windows that hear of it show the logged-out screen too.

import { $, button, el, messageOf } from '../lib/dom.js';
import { epochStamp } from './access-rules.js';
import { logoutQuestion, logoutWarnings } from './connection-rules.js';
import { makerOrigin } from './constants.js';
import { purgeWebLogout } from './password-access.js';
import { logoutKey } from './storage-rules.js';

export const texts = Object.freeze({
  logout: 'UITLOGGEN',
  settings: 'Webtoegang',
  recoverFirst:
    'Herstel eerst de IEM-uitgang via Mixlane voordat je uitlogt. De herstelgegevens zijn nog nodig; er is niets verwijderd.',
  heading: 'Uitgelogd',
  purging: 'Uitloggen en lokale gegevens verwijderen…',
  done:
    'Deze webapps zijn op dit browseradres uitgelogd. Bibliotheek, profielen en instellingen op de server blijven bewaard. Andere browseradressen en toestellen worden afzonderlijk afgemeld.',
  login: 'INLOGGEN',
  retry: 'AFMELDEN OPNIEUW PROBEREN',
  unfinished: (text) => `Uitloggen is nog niet afgerond: ${text} Sluit andere DIVADI-webvensters en probeer opnieuw.`,
});

export const channelName = 'divadi-web-session';
const localLogoutPendingKey = 'divadi-web-local-logout-pending';
const startPaths = { setlist: '/apps/zezododa/', mix: '/apps/mix/' };

const epoch = () => localStorage.getItem(logoutKey) ?? '';
const mayLogIn = () => epoch().startsWith('complete:') && localStorage.getItem(localLogoutPendingKey) === null;

// The member-profile records the page keeps in local storage.
function profileRecords() {
  const records = [];
  for (const key of Object.keys(localStorage)) {
    if (!key.startsWith('member-profile:')) continue;
    try {
      records.push([key, JSON.parse(localStorage.getItem(key))]);
    } catch {}
  }
  return records;
}

// The screen "webLoggedOut" over the whole page; answers its setters.
function loggedOutScreen(service, localMode) {
  let screen = $('webLoggedOut');
  if (!screen) {
    const login = button('webLoggedOutLogin', texts.login);
    const retry = button('webLoggedOutRetry', texts.retry, { className: 'small-button hidden' });
    screen = el('section', { id: 'webLoggedOut', className: 'web-login' }, [
      el('h1', { textContent: texts.heading }),
      el('p', { id: 'webLoggedOutMessage', role: 'status' }),
      el('div', { className: 'button-row' }, [login, retry]),
    ]);
    screen.setAttribute('role', 'dialog');
    screen.setAttribute('aria-modal', 'true');
    login.addEventListener('click', () => {
      if (!mayLogIn()) return;
      location.replace((localMode ? makerOrigin : location.origin) + startPaths[service]);
    });
    document.body.append(screen);
  }
  const show = (message, { retry = null } = {}) => {
    $('webLoggedOutMessage').textContent = message;
    $('webLoggedOutLogin').disabled = !mayLogIn();
    const again = $('webLoggedOutRetry');
    again.classList.toggle('hidden', !retry);
    again.onclick = retry;
  };
  return show;
}

// Options: `storage`, `service`, `localMode`, `freeze()` (the page's own
// step: its network work stops for good).
export function installWebLogout({ storage, service = 'setlist', localMode = false, freeze = () => {} }) {
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(channelName) : null;
  let frozen = false;
  let show = null;

  function freezeHere() {
    if (frozen) return;
    frozen = true;
    window.DivadiWebLoggedOut = true;
    for (const dialog of document.querySelectorAll('dialog[open]')) dialog.close();
    try {
      freeze();
    } finally {
      window.dispatchEvent(new Event('divadi-web-logout'));
      show = loggedOutScreen(service, localMode);
    }
  }

  async function purge() {
    const mine = `pending:${epochStamp()}`;
    localStorage.setItem(logoutKey, mine);
    channel?.postMessage({ type: 'logout' });
    show(texts.purging);
    try {
      const warning = await purgeWebLogout(storage, mine, { localMode });
      show(warning || texts.done, { retry: localMode && warning ? purge : null });
    } catch (error) {
      show(texts.unfinished(messageOf(error)), { retry: purge });
    }
  }

  async function logOut() {
    let records;
    try {
      records = await storage.logoutRecords();
    } catch (error) {
      return window.alert(messageOf(error));
    }
    const recovery = new Map(records).get('mix-iem-recovery');
    if (Array.isArray(recovery?.entries) && recovery.entries.length > 0) return window.alert(texts.recoverFirst);
    if (!window.confirm(logoutQuestion(logoutWarnings(records, profileRecords())))) return;
    try {
      freezeHere();
    } catch (error) {
      show?.(texts.unfinished(messageOf(error)), { retry: purge });
      return;
    }
    await purge();
  }

  const control = button('webLogout', texts.logout);
  control.addEventListener('click', () => logOut());
  const host = $('webAccessSettings');
  if (host) host.append(el('div', { className: 'button-row' }, [control]));
  else ($('settingsWorkspace') ?? document.body).append(el('details', { id: 'webLogoutSettings', className: 'settings-section' }, [el('summary', { textContent: texts.settings }), control]));

  // Another window logged out: this one stops too and follows its progress.
  const heard = () => {
    freezeHere();
    show(epoch().startsWith('complete:') ? texts.done : texts.purging);
  };
  window.addEventListener('storage', (event) => {
    if (event.key === logoutKey && event.newValue !== null && event.newValue !== '') heard();
    else if (event.key === localLogoutPendingKey && frozen) $('webLoggedOutLogin').disabled = !mayLogIn();
  });
  channel?.addEventListener('message', (event) => {
    if (event.data?.type === 'logout') heard();
  });
  return { logOut };
}
