// The band-network banner of the LAN page (`DivadiWeb.initNetwork`): who
// chooses the songs, the bridge's state in the band Wi-Fi panel, and
// whether this browser follows live, told to the page shell
// (`showFollowing`), which locks the song choice.

import { $, setText } from '../lib/dom.js';
import { bannerText } from './entry-rules.js';

export const texts = Object.freeze({
  bridgeOffline: 'Gebruik dezelfde bandwifi en houd Zezododa op een bandtoestel open.',
  connectedTo: (host) => `Verbonden met ${host}`,
  fetching: 'Je bibliotheek wordt opgehaald. Houd internet aan totdat de nummers zichtbaar zijn.',
});

// `runtime` gives `bridge`, `showMode`, `exchange` and `cloud`.
export function initNetwork(runtime, { read, workspaces, showFollowing }) {
  const banner = $('peerBanner');
  banner?.addEventListener('click', () => {
    workspaces?.open('settings', 'webBridgePanel');
    $('webBridgePanel')?.scrollIntoView({ block: 'start' });
  });

  function render() {
    const { bridge, showMode, exchange, cloud } = runtime;
    const live = exchange.live;
    const cloudStatus = cloud.status();
    if (banner) {
      banner.classList.remove('hidden');
      banner.textContent = bannerText({
        live,
        sourceName: exchange.sourceName,
        leading: showMode.leading,
        following: showMode.following,
        ready: bridge.ready,
        busy: bridge.busy || bridge.searching,
        cloudConfigured: cloudStatus.configured,
        target: bridge.target,
      });
    }
    showFollowing(live);
    const status = bridge.error || (bridge.ready ? texts.connectedTo(bridge.target?.host ?? '') : texts.bridgeOffline);
    setText('webBridgeStatus', status);
    if ($('webReconnect')) $('webReconnect').disabled = bridge.busy;
    const songs = read()?.songs;
    if (!Array.isArray(songs) || songs.length === 0) setText('firstStatus', cloudStatus.error || texts.fetching);
  }

  return { render };
}
