// The maker's online library for browser tests: cloud_service.py over the
// loopback HTTPS stand-in, with the Chromium flags that take the maker's
// host to it and trust its one key. `command` sends one command and answers
// its value.

import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { makerOrigin } from '../../src/web/constants.js';
import { limited } from './browser.mjs';

const script = join(dirname(fileURLToPath(import.meta.url)), 'cloud_service.py');
const python = process.env.DIVADI_PYTHON || '/usr/bin/python3';

export async function startCloudService() {
  const child = spawn(python, ['-B', script], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const ended = new Promise((resolve) => child.once('exit', resolve));
  const next = async (what) => {
    const { value, done } = await limited(lines.next(), what);
    if (done) throw new Error(`cloud stand-in ended during ${what}`);
    return JSON.parse(value);
  };
  const { port, spki, environment } = await next('cloud stand-in start');
  const host = new URL(makerOrigin).host;
  let queue = Promise.resolve();
  return {
    // What takes a headless program to the stand-in.
    environment,
    flags: [`--host-resolver-rules=MAP ${host}:443 127.0.0.1:${port}`, `--ignore-certificate-errors-spki-list=${spki}`],
    command(op, members = {}) {
      const run = queue.then(async () => {
        child.stdin.write(`${JSON.stringify({ op, ...members })}\n`);
        const answer = await next(op);
        if (answer.error) throw new Error(`cloud stand-in: ${answer.error}`);
        return answer.value;
      });
      queue = run.catch(() => {});
      return run;
    },
    async stop() {
      child.stdin.end();
      await ended;
    },
  };
}
