// The maker's site on a loopback HTTPS server, for a browser whose HTTP
// cache must work as a phone's does: a route of Playwright's would switch
// that cache off. Each file carries an entity tag and no freshness, as a
// plain static host serves it, so the browser asks again for every file on
// each load and a file it holds comes back as 304 without its bytes.

import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { createSecureServer } from 'node:http2';

import { selfSignedCertificate } from '../ui/tests/support/bridge-stand-in.mjs';
import { makerAnswer, makerOrigin } from '../ui/tests/support/maker-site.mjs';

// The copy's files do not change while the bench runs: each answer and its
// tag are made once.
function answers(copy) {
  const made = new Map();
  return (path) => {
    if (!made.has(path)) {
      made.set(path, makerAnswer(copy, path).then((answer) => ({ ...answer, tag: `"${createHash('sha256').update(answer.body).digest('hex')}"` })));
    }
    return made.get(path);
  };
}

// Serves `copy` (see maker-site.mjs). `flags(others)` are Chromium flags
// `others` with the maker's host taken to it and its key trusted beside
// theirs (Chromium keeps one value of each flag); `held` counts the answers
// without bytes, `sent` those with.
export async function startMakerStandIn(copy) {
  const certificate = await selfSignedCertificate(`DNS:${new URL(makerOrigin).hostname}`);
  const answer = answers(copy);
  const counts = { sent: 0, held: 0 };
  const server = createSecureServer({ cert: await readFile(certificate.cert), key: await readFile(certificate.key), allowHTTP1: true }, async (request, response) => {
    const { status, headers, body, tag } = await answer(new URL(request.url, makerOrigin).pathname);
    if (status !== 200) return response.writeHead(status, headers).end(body);
    const held = request.headers['if-none-match'] === tag;
    counts[held ? 'held' : 'sent'] += 1;
    response.writeHead(held ? 304 : 200, { ...headers, ETag: tag }).end(held ? undefined : body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  const added = {
    '--host-resolver-rules': `MAP ${new URL(makerOrigin).hostname}:443 127.0.0.1:${port}`,
    '--ignore-certificate-errors-spki-list': certificate.spki,
  };
  return {
    counts,
    flags(others) {
      const values = new Map(others.map((flag) => flag.split(/=(.*)/s).slice(0, 2)));
      for (const [name, value] of Object.entries(added)) values.set(name, values.has(name) ? `${values.get(name)},${value}` : value);
      return [...values].map(([name, value]) => (value === undefined ? name : `${name}=${value}`));
    },
    async stop() {
      await new Promise((resolve) => server.close(resolve));
      await certificate.remove();
    },
  };
}
