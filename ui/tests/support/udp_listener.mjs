// A UDP socket on loopback that keeps every datagram it gets, so that a test
// sees what the program sent to the gear.

import dgram from 'node:dgram';

export async function listenUdp() {
  const socket = dgram.createSocket('udp4');
  const datagrams = [];
  socket.on('message', (message) => datagrams.push(message));
  await new Promise((resolve) => socket.bind(0, '127.0.0.1', resolve));
  return {
    port: socket.address().port,
    datagrams,
    close: () => new Promise((resolve) => socket.close(resolve)),
  };
}

// The address and arguments of an OSC 1.0 message: strings padded to four
// bytes, integers big-endian.
export function readOsc(buffer) {
  let at = 0;
  const text = () => {
    const end = buffer.indexOf(0, at);
    const value = buffer.toString('utf8', at, end);
    at = (end + 4) & ~3;
    return value;
  };
  const address = text();
  const types = text().slice(1);
  const args = [...types].map((type) => {
    if (type === 'i') {
      at += 4;
      return buffer.readInt32BE(at - 4);
    }
    if (type === 'f') {
      at += 4;
      return buffer.readFloatBE(at - 4);
    }
    return text();
  });
  return { address, args };
}
