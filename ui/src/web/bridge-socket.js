// A band device's bridge socket: its address, and the quick look whether a
// stored endpoint answers with its own challenge before the bridge tries a
// full connection to it.

import { challengeFits, readFrame } from './bridge-rules.js';

export const probeTimeoutMs = 1_800;

export function socketAddress(target, path = '/v1/ws') {
  return `wss://${target.host}:${target.port}${path}`;
}

// Whether `target` answers with its own challenge within the probe time.
export function probe(target, service) {
  return new Promise((resolve) => {
    let socket;
    try {
      socket = new WebSocket(socketAddress(target));
    } catch {
      return resolve(false);
    }
    const done = (reachable) => {
      clearTimeout(timer);
      try {
        socket.close();
      } catch {}
      resolve(reachable);
    };
    const timer = setTimeout(() => done(false), probeTimeoutMs);
    socket.onerror = () => done(false);
    socket.onclose = () => done(false);
    socket.onmessage = (event) => {
      try {
        const message = readFrame(event.data);
        done(message.type === 'challenge' && challengeFits(message, target, service));
      } catch {
        done(false);
      }
    };
  });
}
