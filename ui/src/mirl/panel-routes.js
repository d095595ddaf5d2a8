// What the panel does when the way to the assistant changes: open cards
// belong to the cross-app connection and, in a browser, to the band device
// they were made through; any change checks the availability again.

import { bridgeChange, checkInputs, texts } from './panel-rules.js';

// `panel`: {road, state, cross, env, decisions, availability,
// hideAvailability, setState, reset}.
export function createRoutes(panel) {
  const { road, state } = panel;

  function stop() {
    panel.decisions.cancelAll();
    state.waiting = false;
  }

  function crossChanged() {
    const identity = panel.cross?.identity() ?? null;
    const changed = identity !== state.crossIdentity;
    state.crossIdentity = identity;
    if (!changed || !panel.decisions.any()) return;
    stop();
    panel.setState(texts.routeChanged);
  }

  function bridgeChanged(waiting) {
    const route = road.web.route();
    const identity = road.web.identity();
    const change = bridgeChange({ before: state, route, identity, waiting, available: () => road.web.available() });
    if (change.cut) {
      stop();
      state.status = null;
      if (change.another) panel.reset(texts.otherDevice(road.web.status().naam));
      else if (waiting) panel.setState(texts.bridgeCut);
    }
    state.route = route;
    if (identity !== null) state.identity = identity;
  }

  function recheck() {
    panel.hideAvailability();
    panel.availability.refresh();
  }

  function routeChanged() {
    const waiting = state.waiting;
    crossChanged();
    if (road.browser) bridgeChanged(waiting);
    recheck();
  }

  // Hides the button and checks again whenever what the check depends on
  // changed.
  let lastInputs = null;
  function render() {
    if (!road.browser) crossChanged();
    const inputs = checkInputs({
      hidden: document.hidden,
      state: panel.read() || {},
      asleep: panel.env.asleep(),
      online: navigator.onLine,
      route: road.browser ? road.web.route() : null,
    });
    if (inputs === lastInputs) return;
    lastInputs = inputs;
    recheck();
  }

  return { crossChanged, routeChanged, render };
}
