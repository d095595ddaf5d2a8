// The sample status: read every 1.8 s and whenever the show context
// changes, and replaced by every action's reply. A version counter drops
// answers that an older context or an action overtook.

import { $, messageOf } from '../lib/dom.js';
import { routeOf, showContext } from './rules.js';

const pollMs = 1800;
const freshMs = 5000;

function panelOpen() {
  const panel = $('samplesPanel');
  return Boolean(panel && panel.open);
}

// One read at a time; one asked for meanwhile follows it. With an external
// sampler nothing here plays, so only the open panel needs the status then.
// `clock.version` drops an answer that an action or a new context
// overtook.
function statusReader({ api, read, render, kept, clock, route, take }) {
  let reading = false;
  let rereadQueued = false;
  return async function readStatus() {
    if (reading) {
      rereadQueued = true;
      return;
    }
    if (kept.acting || document.hidden || !read() || (window.DivadiActivity && window.DivadiActivity.sleeping)) return;
    if (!panelOpen() && route() === 'midi') return;
    reading = true;
    const asked = clock.version;
    try {
      const answer = await api('output/samples_status');
      if (asked === clock.version) take(answer);
    } catch (error) {
      if (asked === clock.version) kept.lastError = messageOf(error);
    } finally {
      reading = false;
      render();
      if (rereadQueued) {
        rereadQueued = false;
        readStatus();
      }
    }
  };
}

export function createSampleStatus(options, render) {
  const { api, read } = options;
  const kept = { status: null, lastError: '', acting: false };
  const clock = { version: 0, readAt: 0 };
  let contextKey = '';
  const view = () => read() || {};
  const route = () => routeOf(kept.status, view().trigger_settings || {});

  function take(answer) {
    kept.status = answer;
    clock.readAt = Date.now();
    kept.lastError = '';
  }

  const readStatus = statusReader({ api, read, render, kept, clock, route, take });

  // One action at a time; its answer replaces the status.
  async function act(path, body) {
    if (kept.acting) return undefined;
    kept.acting = true;
    clock.version += 1;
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
    clock.version += 1;
    readStatus();
  }

  function fresh() {
    return Boolean(kept.status) && Date.now() - clock.readAt < freshMs;
  }

  function start() {
    setInterval(readStatus, pollMs);
    document.addEventListener('visibilitychange', () => {
      if (!document.hidden) readStatus();
    });
  }

  return { kept, route, readStatus, act, checkContext, fresh, panelOpen, start };
}
