// The rules of output routes, apart from the editor's fields: which sources
// a route can serve, how a network route is made from what was typed, and
// how a saved route takes its place in the list.

import { texts } from './texts.js';

export const generalSource = 'midi:all:default';

// [key, name] pairs: the general route, every device, and the devices and
// OSC destinations that presets name without a device behind them.
export function routeSources(view) {
  const list = [[generalSource, texts.generalRoute]];
  const seen = new Set([generalSource]);
  const add = (key, name) => {
    if (seen.has(key)) return;
    seen.add(key);
    list.push([key, name]);
  };
  const devices = view.devices || [];
  for (const device of devices) {
    if (device.destination) add('midi:destination:' + device.destination.id, device.destination.name);
    else if (device.port) add('midi:named:' + device.port, device.port);
  }
  for (const preset of view.presets || []) {
    for (const step of preset.steps || []) {
      const known = devices.some((device) => device.id === step.device);
      if (!known && step.device !== 'All Ports') add('midi:named:' + step.device, step.device);
    }
    for (const message of (preset.trigger || {}).osc || []) add('osc:' + message.device, 'OSC · ' + message.device);
  }
  return list;
}

export function isOscSource(key) {
  return key.indexOf('osc:') === 0;
}

// The port field once the source changed: the source's default, until the
// user typed a port of their own.
export function portForSource(key, port, typed) {
  if (typed && port) return port;
  return isOscSource(key) ? '9000' : '5004';
}

// `input`: the editor's `endpoint` ('manual' or 'session:<index>'), `host`,
// `port` (as typed) and `broadcast`. OSC routes always take the typed
// address. Throws the editor's refusal when something is missing.
export function networkRoute(key, name, input, discovered) {
  const osc = isOscSource(key);
  const endpoint = osc ? 'manual' : input.endpoint;
  const route = { key, name, transport: osc ? 'osc' : 'rtp_midi', host: null, port: 0, service: null, broadcast: !osc && Boolean(input.broadcast) };
  if (endpoint === 'manual') {
    const text = input.port.trim();
    route.host = input.host.trim();
    route.port = /^\d+$/.test(text) ? Number(text) : 0;
    if (!route.host) throw new Error(texts.badRoute);
  } else {
    const session = discovered[Number(endpoint.slice(8))];
    if (!session) throw new Error(texts.badRoute);
    route.service = session.service;
    route.port = session.port;
  }
  if (!name || route.port < 1 || route.port > 65535) throw new Error(texts.badRoute);
  return route;
}

// The whole new list: the route replaces both the one being edited and any
// route under its own key.
export function routesWith(routes, editingKey, route) {
  return routes.filter((entry) => entry.key !== editingKey && entry.key !== route.key).concat([route]);
}

// The endpoint choice that shows where a stored route goes.
export function endpointOf(route, discovered) {
  const index = discovered.findIndex((session) => route.service && session.service === route.service);
  return index >= 0 ? 'session:' + index : 'manual';
}
