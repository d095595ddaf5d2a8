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

// A pair of consecutive UDP ports on loopback, free a moment ago.
function freePair(attempt) {
  const first = dgram.createSocket('udp4');
  first.bind(0, '127.0.0.1', () => {
    const port = first.address().port;
    const second = dgram.createSocket('udp4');
    second.once('error', () => { first.close(); second.close(); freePair(attempt + 1); });
    second.bind(port + 1, '127.0.0.1', () => {
      first.close();
      second.close();
      start(port, attempt);
    });
  });
}

// Another program may take a port of the pair before the session binds it:
// the session is then dropped and started again on a new pair. An error
// once it is ready still ends the responder.
function start(port, attempt) {
  const session = rtpmidi.manager.createSession({ localName: 'peer', bonjourName: 'peer', port, published: false });
  let dropped = false;
  const again = () => {
    if (dropped) return;
    dropped = true;
    for (const channel of [session.controlChannel, session.messageChannel]) {
      try {
        channel.close();
      } catch {}
    }
    rtpmidi.manager.removeSession(session);
    freePair(attempt + 1);
  };
  session.on('error', again);
  session.on('ready', () => {
    session.off('error', again);
    say({ port });
  });
  session.on('streamAdded', () => say({ stream: 'added' }));
  session.on('streamRemoved', () => say({ stream: 'removed' }));
  session.on('message', (deltaTime, message) => say({ midi: Buffer.from(message).toString('hex') }));
}

freePair(0);
