// Song choice and band Wi-Fi, the page's `initPeerControls`: lead, follow
// or choose alone, the band's devices, the leader notices and the banner
// on the main page. The peer status is polled while the network is on; an
// answer that raced a change of its configuration is not shown.
import { androidHost } from './lib/android-host.js';
import { $, messageOf, setText } from './lib/dom.js';
import { buildPeerPanel, renderDevices } from './network/peer-panel.js';
import {
  configurationKey,
  deviceLines,
  leaderNotice,
  leadershipKey,
  modeOf,
  noticeMs,
  refreshKey,
  stateLine,
  statusText,
  texts,
} from './network/peer-rules.js';
import { startPoll } from './network/poll.js';

const pollMs = 1_500;

// The leader notice shows for a while whenever the band's leadership
// changed after the first look.
function leaderNotices() {
  let seenLeadership;
  let noticeTimer = null;
  return (network) => {
    const key = leadershipKey(network);
    if (seenLeadership === undefined || key === seenLeadership) {
      seenLeadership = key;
      return;
    }
    seenLeadership = key;
    if (key === null) return;
    const notice = $('peerLeaderNotice');
    notice.textContent = leaderNotice(network);
    notice.classList.remove('hidden');
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => notice.classList.add('hidden'), noticeMs);
  };
}

// The Android host keeps its connection while anything syncs or sends,
// and offers local network access while the band network is on.
function androidHooks(view) {
  let connectionMode = null;
  return (network) => {
    const host = androidHost();
    if (!host) return;
    if (typeof host.setConnectionMode === 'function') {
      const on = network.enabled || view().cloud?.enabled || view().output?.armed;
      const mode = on ? 'sync' : 'off';
      if (mode !== connectionMode) host.setConnectionMode(mode);
      connectionMode = mode;
    }
    if (typeof host.localAccessGranted === 'function') {
      $('peerGrantAccess').classList.toggle('hidden', !network.enabled || host.localAccessGranted() !== false);
    }
  };
}

function renderBanner(network) {
  const banner = $('peerBanner');
  banner.textContent = statusText(network);
  banner.classList.toggle('hidden', !network.enabled);
}

// `showFollowing(live)` tells the page shell whether this device follows
// live: the band's choice is then not its own.
function initPeerControls({ read, api, action, refresh, isBusy, workspaces, showFollowing }) {
  const panel = $('peerPanel');
  if (!panel) return { render() {} };
  buildPeerPanel(panel);
  let polled = null;
  let polledView = null;
  let shownConfiguration = null;
  const view = () => read() || {};
  const showNotice = leaderNotices();
  const hostHooks = androidHooks(view);
  const current = () => (polled && read() === polledView ? polled : view().network || null);
  const result = (text) => setText('peerResult', text);

  async function setMode(mode) {
    if (await action('peer/mode', { mode })) result(texts.saved);
    shownConfiguration = null;
    render();
  }

  function render() {
    const network = current();
    if (!network) return;
    setText('peerState', stateLine(network));
    renderBanner(network);
    const key = configurationKey(network);
    if (key !== shownConfiguration) {
      shownConfiguration = key;
      $('peerMode').value = modeOf(network);
    }
    const lead = $('peerLead');
    lead.textContent = network.publish ? texts.isLeader : texts.lead;
    lead.disabled = isBusy() || Boolean(network.publish);
    renderDevices(deviceLines(network));
    showNotice(network);
    showFollowing(network.following_live === true);
    hostHooks(network);
  }

  async function ask() {
    const before = current();
    const asked = configurationKey(before);
    let answer;
    try {
      answer = await api('peer/status');
    } catch (error) {
      result(texts.checkFailed + messageOf(error));
      return;
    }
    if (isBusy() || configurationKey(current()) !== asked) return;
    if (refreshKey(answer) !== refreshKey(before)) await refresh();
    polled = answer;
    polledView = read();
    render();
  }

  $('peerMode').addEventListener('change', () => setMode($('peerMode').value));
  $('peerApply').addEventListener('click', () => setMode($('peerMode').value));
  $('peerLead').addEventListener('click', () => setMode('lead'));
  $('peerRescan').addEventListener('click', async () => {
    try {
      await api('sync/now');
    } catch (error) {
      result(messageOf(error));
    }
    refresh();
  });
  $('peerBanner').addEventListener('click', () => workspaces.open('settings', 'peerPanel'));
  $('peerGrantAccess').addEventListener('click', async () => {
    try {
      await api('peer/access');
    } catch (error) {
      result(messageOf(error));
    }
    render();
  });
  startPoll(pollMs, () => isBusy() || !current()?.enabled, ask);
  return { render };
}

window.initPeerControls = initPeerControls;
