// A browser test that needs a LAN of its own (a page on a private address,
// which is no secure context) runs in a fresh network namespace: the test
// file, run from outside, runs itself again under `unshare --net`, and that
// run brings up loopback and one LAN interface before its tests.

import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const inside = 'DIVADI_TEST_NETNS';

// The address of this namespace's LAN interface.
export const lanAddress = '192.168.77.2';

function bringUpLan() {
  const commands = [
    ['link', 'set', 'lo', 'up'],
    // A veth pair, unlike a dummy link, carries multicast, which the
    // program's own announcements use.
    ['link', 'add', 'lan0', 'type', 'veth', 'peer', 'name', 'lan1'],
    ['addr', 'add', `${lanAddress}/24`, 'dev', 'lan0'],
    // No IPv6 link-local addresses: the kernel adds them a second or two
    // after the link comes up, and Chromium, seeing the network change,
    // fails every request the page has open at that moment.
    ['link', 'set', 'lan0', 'addrgenmode', 'none'],
    ['link', 'set', 'lan1', 'addrgenmode', 'none'],
    ['link', 'set', 'lan0', 'up'],
    ['link', 'set', 'lan1', 'up'],
  ];
  for (const command of commands) execFileSync('ip', command, { stdio: 'inherit' });
}

function runInside(file) {
  return new Promise((resolve, reject) => {
    // The inner run's report goes to stderr: stdout is the outer runner's.
    // Without the runner's own context the inner run reports as a plain run.
    const { NODE_TEST_CONTEXT, ...outer } = process.env;
    const child = spawn('unshare', ['--net', process.execPath, file], {
      env: { ...outer, [inside]: '1' },
      stdio: ['ignore', process.stderr, process.stderr],
    });
    child.once('error', reject);
    child.once('exit', (code, signal) => resolve(signal ?? code));
  });
}

// True inside the namespace, with its LAN up: the caller declares its tests.
// Outside, declares the one test that runs `moduleUrl` inside and answers
// false; that test is skipped where no namespace can be made.
export function inOwnNetwork(moduleUrl, what, { timeout = 540_000 } = {}) {
  if (process.env[inside] === '1') {
    bringUpLan();
    return true;
  }
  test(`${what} (in a network namespace of its own)`, { timeout }, async (t) => {
    if (spawnSync('unshare', ['--net', 'true']).status !== 0) return t.skip('no network namespace can be made here');
    const ended = await runInside(fileURLToPath(moduleUrl));
    if (ended !== 0) throw new Error(`the run inside the namespace ended with ${ended}; its report is above`);
  });
  return false;
}
