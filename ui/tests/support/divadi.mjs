// One real divadi process, started headless on a fresh data folder, and
// what it announces: the IPC port and token.

import { spawn } from 'node:child_process';
import { createSocket } from 'node:dgram';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

// How long a start may take to announce itself: a bound for a loaded
// machine and the sanitizer builds' slow starts; one that ends early fails
// at once.
const readyWithin = 120_000;
// How long one command or the stop may take.
const answerWithin = 10_000;

function environment(dataFolder, extra) {
  // The maker's service is dialled at a closed loopback port: a page's own
  // requests (the update check, for one) never leave the machine.
  const env = {
    DIVADI_SERVICE_TEST_ADDRESS: '127.0.0.1:9',
    ...process.env,
    ...extra,
    DIVADI_SHOW_DATA: dataFolder,
    DIVADI_SHOW_HEADLESS: '1',
  };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'XDG_DATA_HOME']) delete env[name];
  return env;
}

async function announced(file, child) {
  const deadline = Date.now() + readyWithin;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`divadi ended early (${child.exitCode})`);
    try {
      const text = await readFile(file, 'utf8');
      if (text) return JSON.parse(text);
    } catch {}
    await sleep(50);
  }
  throw new Error(`no ${file}`);
}

// A loopback port nobody listens on now, for a service the test binds and
// binds again (the bridge at each change of its trust, and at each start
// of the program), so not port 0. It is drawn below the kernel's ephemeral
// range (32768 and up): a port from that range, once let go, is soon taken
// again by another test's outgoing connection or listener on port 0, and
// the program's bind of it then fails. Another test process drawing the
// same port would keep it from the program for good: the port's UDP twin
// stays bound while this process runs, and no draw takes a port whose twin
// is bound.
export async function freePort() {
  for (;;) {
    const port = 20_000 + Math.floor(Math.random() * 12_000);
    const twin = await boundUdp(port);
    if (!twin) continue;
    if (await canListen(port)) {
      twin.unref();
      heldTwins.push(twin);
      return port;
    }
    twin.close();
  }
}

// The UDP twins of the ports drawn, bound until the process ends.
const heldTwins = [];

function boundUdp(port) {
  return new Promise((resolve) => {
    const socket = createSocket('udp4');
    socket.once('error', () => {
      socket.close();
      resolve(null);
    });
    socket.bind(port, '127.0.0.1', () => resolve(socket));
  });
}

function canListen(port) {
  return new Promise((resolve) => {
    const server = createServer();
    server.once('error', () => resolve(false));
    server.listen(port, '127.0.0.1', () => server.close(() => resolve(true)));
  });
}

// Starts divadi; `library` (an object) is written as library.json first;
// `env` adds to its environment (test addresses of its services). `keep`
// leaves the data folder when it stops, for a start `again` on that folder.
export async function startDivadi({ library, env = {}, again = null, keep = false } = {}) {
  const executable = process.env.DIVADI_EXECUTABLE;
  if (!executable) throw new Error('DIVADI_EXECUTABLE names the program to test');
  const dataFolder = again ?? (await mkdtemp(join(tmpdir(), 'divadi-ui-')));
  // The stopped run's address must not pass for this run's.
  if (again) await rm(join(dataFolder, 'headless-ipc.json'), { force: true });
  if (library) await writeFile(join(dataFolder, 'library.json'), JSON.stringify(library));
  const child = spawn(executable, [], { env: environment(dataFolder, env), stdio: ['ignore', 'ignore', 'inherit'] });
  const { port, token } = await announced(join(dataFolder, 'headless-ipc.json'), child);
  const origin = `http://127.0.0.1:${port}`;
  return {
    dataFolder,
    origin,
    // The page, opened the way the README describes it.
    pageUrl: `${origin}/#ipc=${token}`,
    // One command, as the page's own invoke would send it; throws the
    // Dutch message of an `err` answer.
    async invoke(command, args = {}) {
      const response = await fetch(`${origin}/invoke/${command}`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}` },
        body: JSON.stringify(args),
        signal: AbortSignal.timeout(answerWithin),
      });
      const answer = await response.json();
      if ('err' in answer) throw new Error(answer.err);
      return answer.ok;
    },
    async stop() {
      try {
        if (child.exitCode !== null) return;
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        const late = setTimeout(() => child.kill('SIGKILL'), answerWithin);
        await ended;
        clearTimeout(late);
        if (child.signalCode === 'SIGKILL') throw new Error(`divadi did not stop within ${answerWithin} ms`);
        // A stop by SIGTERM ends with 0; anything else is a fault reported at
        // exit (a sanitizer's leak report among them) that the page never saw.
        if (child.exitCode !== 0) throw new Error(`divadi stopped with exit code ${child.exitCode}`);
      } finally {
        if (!keep) await rm(dataFolder, { recursive: true, force: true });
      }
    },
  };
}
