// The online library, the page's `initCloudControls`: its state, switching
// it, fetching now, signing in and the band agenda's management page, and
// the first start's texts. The status is polled while the library is on;
// an answer from before a change of its generation is not shown.
import { androidHost } from './lib/android-host.js';
import { $, button, check, el, messageOf, setText } from './lib/dom.js';
import { firstStart, stateLine, texts } from './network/online-texts.js';
import { startPoll } from './network/poll.js';

const pollMs = 1_500;

function buildPanel(host) {
  host.append(
    el('p', { id: 'cloudState', className: 'section-status' }),
    check('cloudEnabled', texts.enabled),
    el('div', { className: 'button-row' }, [
      button('cloudRefresh', texts.refresh),
      button('cloudLogin', texts.login),
      button('cloudManage', texts.manage),
    ]),
    el('p', { id: 'cloudResult', className: 'section-status', role: 'status' }),
  );
}

function login() {
  const web = window.DivadiWeb;
  if (web && typeof web.login === 'function') return web.login();
  const access = window.DivadiBandAccess;
  if (access && typeof access.open === 'function') access.open();
}

function initCloudControls({ read, api, action, refresh, isBusy }) {
  const panel = $('cloudPanel');
  if (!panel) return { render() {} };
  buildPanel(panel);
  let polled = null;
  let polledView = null;
  const view = () => read() || {};
  const current = () => (polled && read() === polledView ? polled : view().cloud || null);
  const result = (text) => setText('cloudResult', text);

  async function manage() {
    const host = androidHost();
    if (host && typeof host.openCloudManagement === 'function') return host.openCloudManagement();
    try {
      await api('cloud/open_management');
    } catch {
      result(texts.openManagement);
    }
  }

  function renderFirstStart(cloud) {
    const lines = firstStart(cloud, view().identity?.name);
    setText('firstDevice', lines.device);
    setText('firstStatus', `${lines.intro} ${lines.status}`);
    $('firstRetry').classList.toggle('hidden', !(cloud.configured && cloud.error));
  }

  function render() {
    const cloud = current();
    if (!cloud) return;
    setText('cloudState', stateLine(cloud));
    const box = $('cloudEnabled');
    // While its own change runs the box keeps what the user chose.
    if (!isBusy()) box.checked = Boolean(cloud.enabled);
    box.disabled = isBusy() || !cloud.configured;
    $('cloudLogin').classList.toggle('hidden', Boolean(cloud.configured));
    renderFirstStart(cloud);
  }

  async function ask() {
    const generation = current()?.generation;
    let answer;
    try {
      answer = await api('cloud/status');
      if (isBusy() || current()?.generation !== generation) return;
      if (answer.digest && answer.digest !== view().network?.digest) await refresh();
    } catch (error) {
      result(texts.pollFailed + messageOf(error));
      return;
    }
    polled = answer;
    polledView = read();
    render();
  }

  const fetchNow = () => action('cloud/refresh', {});
  $('cloudEnabled').addEventListener('change', () => action('cloud/settings', { enabled: $('cloudEnabled').checked }));
  $('cloudRefresh').addEventListener('click', fetchNow);
  $('firstRetry').addEventListener('click', fetchNow);
  $('cloudLogin').addEventListener('click', login);
  $('cloudManage').addEventListener('click', manage);
  startPoll(pollMs, () => isBusy() || !current()?.enabled, ask);
  return { render };
}

window.initCloudControls = initCloudControls;
