// An RTP-MIDI session responder on the npm package rtpmidi, for the
// output's tests: it takes invitations on a control and data port pair and
// prints one JSON line per event: {"port": control port} once ready, then
// {"stream": "added"}, {"midi": hex} per MIDI command, {"stream": "removed"}.
'use strict';

const dgram = require('dgram');
// Its log would share our output; it is silenced before the package loads.
require('rtpmidi/src/logger').silent = true;
const rtpmidi = require('rtpmidi');

function say(event) {
  process.stdout.write(JSON.stringify(event) + '\n');
}

// A free pair of consecutive UDP ports on loopback.
function freePair(attempt) {
  const first = dgram.createSocket('udp4');
  first.bind(0, '127.0.0.1', () => {
    const port = first.address().port;
    const second = dgram.createSocket('udp4');
    second.once('error', () => { first.close(); second.close(); freePair(attempt + 1); });
    second.bind(port + 1, '127.0.0.1', () => {
      first.close();
      second.close();
      start(port);
    });
  });
}

function start(port) {
  const session = rtpmidi.manager.createSession({ localName: 'peer', bonjourName: 'peer', port, published: false });
  session.on('ready', () => say({ port }));
  session.on('streamAdded', () => say({ stream: 'added' }));
  session.on('streamRemoved', () => say({ stream: 'removed' }));
  session.on('message', (deltaTime, message) => say({ midi: Buffer.from(message).toString('hex') }));
}

freePair(0);
