// "Webapps op de bandwifi", the page's `initWebBridge` (desktop only):
// switch the browser bridge on or off, the browsers that may use it, and a
// pairing code for a new one. The status is read when the section opens,
// when the page becomes visible and every 3 s.
import { androidHost } from './lib/android-host.js';
import { $, check, el, messageOf, setText } from './lib/dom.js';
import { deviceLines, statusLine, texts, webAppAddress } from './network/bridge-texts.js';
import { pairingCode } from './network/pairing-code.js';
import { startPoll } from './network/poll.js';

const pollMs = 3_000;

function initWebBridge({ api, container, service }) {
  if (!container) return { render() {} };
  const result = (text) => setText('webBridgeResult', text);
  const open = el('a', {
    id: 'webBridgeOpen',
    href: webAppAddress(service),
    target: '_blank',
    rel: 'noopener noreferrer',
    textContent: service === 'mix' ? texts.openMix : texts.open,
  });
  const section = el('details', { id: 'webBridgePanel', className: 'settings-section' }, [
    el('summary', { textContent: texts.heading }),
    open,
    check('webBridgeEnabled', texts.available),
    el('p', { id: 'webBridgeState', className: 'section-status', role: 'status' }),
    el('ul', { id: 'webBridgeDevices', className: 'web-bridge-devices' }),
    ...pairingCode(api, result),
    el('p', { id: 'webBridgeResult', className: 'section-status', role: 'status' }),
  ]);
  container.append(section);
  let status = null;

  function render() {
    if (!status) return;
    setText('webBridgeState', statusLine(status));
    $('webBridgeEnabled').checked = Boolean(status.enabled);
    $('webBridgeDevices').replaceChildren(...deviceLines(status).map((line) => el('li', { textContent: line })));
    const host = androidHost();
    if (host && typeof host.setWebBridgeActive === 'function') host.setWebBridgeActive(Boolean(status.enabled && status.ready));
  }

  async function ask() {
    try {
      status = await api('bridge/status');
      render();
    } catch (error) {
      result(messageOf(error));
    }
  }

  $('webBridgeEnabled').addEventListener('change', async () => {
    try {
      status = await api('bridge/enable', { enabled: $('webBridgeEnabled').checked });
      result('');
    } catch (error) {
      result(messageOf(error));
    }
    render();
  });
  const poll = startPoll(pollMs, () => false, ask);
  section.addEventListener('toggle', () => {
    if (section.open) poll();
  });
  poll();
  return { render };
}

window.initWebBridge = initWebBridge;
