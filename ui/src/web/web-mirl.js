// The assistant's way into the LAN page (`DivadiWeb.mirl`): whether the band
// device can carry assistant requests, the route they take, and the few
// commands the web app answers itself.

import { $ } from '../lib/dom.js';
import { mirlRoute, mirlUnavailable } from './entry-rules.js';

export const texts = Object.freeze({
  otherApp: 'Open de gewone app voor bediening van een andere app.',
  notReady: 'Webapp nog niet klaar',
  choiceRefused: 'Volgkeuze niet uitgevoerd.',
  defaultName: 'Bandapparaat',
});

// `runtime` gives `bridge`, `exchange`, `localMode`, `chooseFollow(flag)`
// (the follow control's change; answers false when refused),
// `reconnectBridge()`, `syncCloud()`, `wake()` and `openBridge(service)` (a
// bridge to another service of the band); outside local mode `createCross`
// builds the cross-app requests.
export function webMirl(runtime, createCross = null) {
  const { bridge } = runtime;
  const mirl = {
    cross: null,
    identity: () => (bridge.ready ? bridge.target?.id ?? null : null),
    hold(flag) {
      bridge.mirlBusy = !!flag;
    },
    available: () => bridge.ready && bridge.features.includes('mirl-1'),
    route: () => (bridge.ready ? `${bridge.target?.id}:${bridge.epoch}` : 'offline'),
    status: () => ({ verbonden: bridge.ready, naam: runtime.exchange.sourceName || texts.defaultName }),
    async invoke(command, args = {}) {
      if (command === 'mirl_turn') {
        const onEvent = (event) => args.onEvent?.onmessage?.(event);
        const result = await bridge.mirl('mirl/turn', args.body, onEvent);
        onEvent({ event: 'end', data: {} });
        return result;
      }
      if (command === 'mirl_api') return bridge.mirl(mirlRoute(args.method, args.path), args.body ?? {});
      throw new Error(mirlUnavailable);
    },
    async follow(flag) {
      if (!$('webFollowChoice')) throw new Error(texts.notReady);
      if (!(await runtime.chooseFollow(flag ? 'follow' : 'self'))) {
        throw new Error($('webPairStatus')?.textContent || texts.choiceRefused);
      }
      return true;
    },
    async reconnect(target) {
      if (target === 'cloud') return runtime.syncCloud();
      await runtime.reconnectBridge();
      return true;
    },
  };
  mirl.cross = runtime.localMode
    ? { identity: () => bridge.epoch, request: () => Promise.reject(new Error(texts.otherApp)) }
    : createCross?.({
        primary: bridge,
        library: runtime.library,
        api: (path, body) => runtime.api.api(path, body),
        read: () => runtime.api.api('state', {}).then((view) => view?.state ?? view),
        follow: (flag) => mirl.follow(flag),
        sync: () => runtime.exchange.exchange().then(() => runtime.wake()),
        openBridge: runtime.openBridge,
        asleep: () => window.DivadiActivity?.sleeping === true,
      }) ?? null;
  return mirl;
}
