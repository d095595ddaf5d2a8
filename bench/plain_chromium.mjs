// Debian's Chromium with one page, driven over the DevTools pipe with
// nothing but `Runtime.evaluate`. Playwright turns on the DevTools network
// agent of every page, which keeps a copy of each reply body and takes its
// time over a large one as the request completes; a page timed here pays
// only for what a browser without a debugger does.

import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { chromiumExecutable, chromiumFlags, waitLimit } from '../ui/tests/support/browser.mjs';

// The DevTools pipe: commands in on the child's fd 3, answers and events
// out on its fd 4, each message ending in a NUL byte.
function pipeSession(child) {
  const waiting = new Map();
  let last = 0;
  let rest = '';
  child.stdio[4].setEncoding('utf8');
  child.stdio[4].on('data', (text) => {
    const messages = (rest + text).split('\0');
    rest = messages.pop();
    for (const message of messages) {
      const { id, result, error } = JSON.parse(message);
      const answer = waiting.get(id);
      if (!answer) continue;
      waiting.delete(id);
      if (error) answer.reject(new Error(`${error.message} (${error.code})`));
      else answer.resolve(result);
    }
  });
  return (method, params = {}, sessionId = undefined) =>
    new Promise((resolve, reject) => {
      last += 1;
      waiting.set(last, { resolve, reject });
      child.stdio[3].write(JSON.stringify({ id: last, method, params, sessionId }) + '\0');
    });
}

// Opens `url` in a 480 x 900 page; `evaluate(run, argument)` answers what
// `run(argument)` in the page resolves to, `waitFor(run, argument, within)`
// waits until it answers true.
export async function openPlainPage(url) {
  const profile = await mkdtemp(join(tmpdir(), 'divadi-chromium-'));
  const child = spawn(
    chromiumExecutable,
    [...chromiumFlags, `--user-data-dir=${profile}`, '--remote-debugging-pipe', '--window-size=480,900', 'about:blank'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe', 'pipe'] },
  );
  const send = pipeSession(child);
  const { targetId } = await send('Target.createTarget', { url });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  async function evaluate(run, argument) {
    const expression = `(${run})(${JSON.stringify(argument ?? null)})`;
    const answer = await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true }, sessionId);
    if (answer.exceptionDetails) throw new Error(answer.exceptionDetails.exception?.description || answer.exceptionDetails.text);
    return answer.result.value;
  }
  return {
    evaluate,
    async waitFor(run, argument, within = waitLimit) {
      const deadline = Date.now() + within;
      while (!(await evaluate(run, argument).catch(() => false))) {
        if (Date.now() > deadline) throw new Error(`no ${run} within ${within} ms`);
        await sleep(20);
      }
    },
    async close() {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      send('Browser.close').catch(() => {});
      const late = setTimeout(() => child.kill('SIGKILL'), waitLimit);
      await ended;
      clearTimeout(late);
      await rm(profile, { recursive: true, force: true });
    },
  };
}
