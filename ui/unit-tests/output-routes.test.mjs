// Output routes: the sources offered, the refusals of the editor, and the
// list a save sends.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { endpointOf, networkRoute, portForSource, routeSources, routesWith } from '../src/output/routes.js';

test('sources: the general route, devices, and unknown devices and OSC destinations of presets, each once', () => {
  const view = {
    devices: [
      { id: 'd1', name: 'GP-50', destination: { id: 'x1', name: 'GP-50 dest' } },
      { id: 'd2', name: 'Pads', port: 'USB Pads' },
      { id: 'd3', name: 'Nothing' },
    ],
    presets: [
      { steps: [{ device: 'd1' }, { device: 'All Ports' }, { device: 'Looper' }, { device: 'Looper' }], trigger: { osc: [{ device: 'Mixer' }] } },
      { steps: [{ device: 'USB Pads' }], trigger: { osc: [{ device: 'Mixer' }] } },
    ],
  };
  assert.deepEqual(routeSources(view), [
    ['midi:all:default', 'Algemene MIDI-route'],
    ['midi:destination:x1', 'GP-50 dest'],
    ['midi:named:USB Pads', 'USB Pads'],
    ['midi:named:Looper', 'Looper'],
    ['osc:Mixer', 'OSC · Mixer'],
  ]);
  assert.deepEqual(routeSources({}), [['midi:all:default', 'Algemene MIDI-route']]);
});

// The default shown follows the source, whatever port it showed before;
// a port the user typed stays, and an emptied field takes the default again.
test('the port field follows the source until the user typed a port', () => {
  const cases = [
    ['osc:Mixer', '5004', false, '9000'],
    ['midi:all:default', '9000', false, '5004'],
    ['midi:named:Keys', '', false, '5004'],
    ['osc:Mixer', '', false, '9000'],
    ['osc:Mixer', '5004', true, '5004'],
    ['midi:all:default', '9001', true, '9001'],
    ['osc:Mixer', '', true, '9000'],
  ];
  for (const [key, port, typed, shown] of cases) assert.equal(portForSource(key, port, typed), shown, `${key} ${port} ${typed}`);
});

const manual = (host, port, broadcast = true) => ({ endpoint: 'manual', host, port, broadcast });
const sessions = [{ service: 'Keys._apple-midi._udp.local.', port: 5006 }];

test('a network route needs a name, an address or found session, and a port from 1 to 65535', () => {
  const refused = [
    ['midi:all:default', '', manual('10.0.0.2', '5004')],
    ['midi:all:default', 'Keys', manual('  ', '5004')],
    ['midi:all:default', 'Keys', manual('10.0.0.2', '0')],
    ['midi:all:default', 'Keys', manual('10.0.0.2', '65536')],
    ['midi:all:default', 'Keys', manual('10.0.0.2', '50 04')],
    ['midi:all:default', 'Keys', manual('10.0.0.2', '-1')],
    ['midi:all:default', 'Keys', { endpoint: 'session:1', host: '', port: '' }],
  ];
  for (const [key, name, input] of refused) {
    assert.throws(() => networkRoute(key, name, input, sessions), { message: 'Controleer naam, bestemming en poort' }, JSON.stringify(input));
  }
  assert.equal(networkRoute('midi:all:default', 'Keys', manual(' 10.0.0.2 ', ' 65535 '), sessions).port, 65535);
});

test('a found session gives its service and port; OSC always takes the typed address and never broadcasts', () => {
  assert.deepEqual(networkRoute('midi:named:Keys', 'Keys', { endpoint: 'session:0', host: 'ignored', port: '1', broadcast: true }, sessions), {
    key: 'midi:named:Keys', name: 'Keys', transport: 'rtp_midi', host: null, port: 5006, service: 'Keys._apple-midi._udp.local.', broadcast: true,
  });
  assert.deepEqual(networkRoute('osc:Mixer', 'Mixer', { endpoint: 'session:0', host: '10.0.0.9', port: '9000', broadcast: true }, sessions), {
    key: 'osc:Mixer', name: 'Mixer', transport: 'osc', host: '10.0.0.9', port: 9000, service: null, broadcast: false,
  });
});

test('a saved route replaces the one being edited and any route under its own key', () => {
  const routes = [{ key: 'a' }, { key: 'b' }, { key: 'c' }];
  const cases = [
    [null, 'd', ['a', 'b', 'c', 'd']],
    [null, 'b', ['a', 'c', 'b']],
    ['a', 'b', ['c', 'b']],
    ['a', 'a', ['b', 'c', 'a']],
  ];
  for (const [editing, key, keys] of cases) {
    assert.deepEqual(routesWith(routes, editing, { key }).map((route) => route.key), keys, `${editing} -> ${key}`);
  }
});

test('a stored route shows its found session, else the typed address', () => {
  assert.equal(endpointOf({ service: 'Keys._apple-midi._udp.local.' }, sessions), 'session:0');
  assert.equal(endpointOf({ service: 'Other' }, sessions), 'manual');
  assert.equal(endpointOf({ service: null }, [{ service: null }]), 'manual');
});
