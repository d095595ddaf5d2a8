// The sample status: read every 1.8 s and whenever the show context
// changes, and replaced by every action's reply. A version counter drops
// answers that an older context or an action overtook.

import { $, messageOf } from '../lib/dom.js';
import { routeOf, showContext } from './rules.js';

const pollMs = 1800;
const freshMs = 5000;

export function createSampleStatus(options, render) {
  const { api, read } = options;
  const kept = { status: null, lastError: '', acting: false };
  let readAt = 0;
  let version = 0;
  let contextKey = '';
  let reading = false;
  let rereadQueued = false;
  const view = () => read() || {};

  function panelOpen() {
    const panel = $('samplesPanel');
    return Boolean(panel && panel.open);
  }

  function route() {
    return routeOf(kept.status, view().trigger_settings || {});
  }

  function take(answer) {
    kept.status = answer;
    readAt = Date.now();
    kept.lastError = '';
  }

  // With an external sampler nothing here plays, so only the open panel
  // needs the status then.
  async function readStatus() {
    if (reading) {
      rereadQueued = true;
      return;
    }
    if (kept.acting || document.hidden || !read() || (window.DivadiActivity && window.DivadiActivity.sleeping)) return;
    if (!panelOpen() && route() === 'midi') return;
    reading = true;
    const asked = version;
    try {
      const answer = await api('output/samples_status');
      if (asked === version) take(answer);
    } catch (error) {
      if (asked === version) kept.lastError = messageOf(error);
    } finally {
      reading = false;
      render();
      if (rereadQueued) {
        rereadQueued = false;
        readStatus();
      }
    }
  }

  // One action at a time; its answer replaces the status.
  async function act(path, body) {
    if (kept.acting) return undefined;
    kept.acting = true;
    version += 1;
    render();
    try {
      const reply = await api(path, body);
      take(reply);
      if (reply && reply.error) $('notice').textContent = String(reply.error);
      return reply;
    } catch (error) {
      kept.lastError = messageOf(error);
      $('notice').textContent = kept.lastError;
      return null;
    } finally {
      kept.acting = false;
      render();
    }
  }

  // Called on every render: a changed context asks again at once.
  function checkContext() {
    const key = showContext(view());
    if (key === contextKey) return;
    contextKey = key;
    version += 1;
    readStatus();
  }

  function fresh() {
    return Boolean(kept.status) && Date.now() - readAt < freshMs;
  }

  function start() {
    setInterval(readStatus, pollMs);
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden) readStatus();
    });
  }

  return { kept, route, readStatus, act, checkContext, fresh, panelOpen, start };
}
