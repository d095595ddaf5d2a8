// The update state over the native commands: checks (automatic and forced),
// the confirmed download and opening its folder; every change is handed to
// `render`.

import { messageOf } from '../lib/dom.js';
import { autoCheckDue, isConfirmedDownload, offeredRelease } from './release-rules.js';
import { confirmQuestion, downloadedText } from './update-state.js';

export function updateController(bridge, render) {
  // `offer`: the last check's answer whose release may be downloaded.
  const state = { status: 'idle', message: '', current: '', offer: null, downloaded: null };
  let last = null;
  let dismissed = null;
  const set = (changes) => {
    Object.assign(state, changes);
    render(state, dismissed);
  };

  const check = async (force) => {
    if (!force && !autoCheckDue(last, Date.now())) return state.offer;
    if (state.status === 'checking') return state.offer;
    if (force) dismissed = null;
    set({ status: 'checking', message: '' });
    try {
      const answer = await bridge.invoke('app_update_check', { force });
      last = { at: Date.now(), failed: false };
      const release = offeredRelease(answer);
      const downloaded = state.downloaded && release && state.downloaded.version === release.version ? state.downloaded : null;
      const status = downloaded ? 'downloaded' : answer.status === 'current' ? 'current' : release ? 'available' : 'error';
      set({ status, message: downloaded ? downloadedText(downloaded) : answer.message || '', offer: answer, downloaded });
    } catch (error) {
      last = { at: Date.now(), failed: true };
      set({ status: 'error', message: messageOf(error) });
    }
    return state.offer;
  };

  const download = async () => {
    const answer = await check(true);
    const release = offeredRelease(answer);
    if (!release || state.status !== 'available') return;
    if (!window.confirm(confirmQuestion(release))) return;
    set({ status: 'downloading', message: '' });
    try {
      const reply = await bridge.invoke('app_update_download', { confirmedRelease: release, confirmed: true });
      // The file is only called downloaded once the reply names the release
      // the user confirmed; the native side has checked its size and hash.
      set({ status: 'verifying', message: '' });
      if (!isConfirmedDownload(reply, release)) return set({ status: 'error', message: '' });
      set({ status: 'downloaded', message: downloadedText(reply), downloaded: reply });
    } catch (error) {
      set({ status: 'error', message: messageOf(error) });
    }
  };

  const openFolder = () =>
    bridge.invoke('app_update_open', {}).catch((error) => set({ status: 'error', message: messageOf(error) }));

  const dismiss = (version) => {
    dismissed = version;
    render(state, dismissed);
  };

  const start = async () => {
    try {
      const info = await bridge.invoke('app_update_info', {});
      set({ current: info.current || '', status: info.status || 'idle' });
    } catch {
      render(state, dismissed);
    }
  };

  return { state, check, download, openFolder, dismiss, start };
}
