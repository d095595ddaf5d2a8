// A headless program's own browser bridge for browser tests: a band made
// here signs the program's certificate request (app/tests/band_pki.py),
// `bridge/install-certificate` takes the bundle, and a fresh HOME's NSS
// database trusts the band's root as a user would install it (certutil of
// Debian's libnss3-tools), or Chromium trusts the bridge's key by flag.

import { execFileSync } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { bridgeFlags } from './bridge-stand-in.mjs';
import { limited } from './browser.mjs';
import { showApi } from './shell.mjs';
import { zbar } from './zbar.mjs';

const signer = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'app', 'tests', 'band_pki.py');
// Debian's python3 with python3-cryptography.
const python = process.env.DIVADI_PYTHON || '/usr/bin/python3';

// Installs a band certificate on `divadi`'s bridge and waits until it
// serves; answers its id, host name, port, the band root's PEM, the band
// itself (for band-login.mjs), the Chromium flags that trust the bridge's
// key and a local access ticket of another bridge of the band for the
// browser id `ticketFor` (a new one if absent).
export async function certifyBridge(divadi, { ticketFor } = {}) {
  const request = await showApi(divadi, 'bridge/certificate-request');
  const asked = ticketFor ? { ...request, ticket_for: ticketFor } : request;
  const { bundle, root, ticket, band } = JSON.parse(execFileSync(python, ['-B', signer], { input: JSON.stringify(asked) }));
  await showApi(divadi, 'bridge/install-certificate', bundle);
  const key = new X509Certificate(bundle.certificate).publicKey.export({ type: 'spki', format: 'der' });
  const flags = bridgeFlags(createHash('sha256').update(key).digest('base64'));
  const port = await bridgeStatusWhen(divadi, (status) => status.ready && status.port, 'bridge serving');
  return { id: bundle.id, host: bundle.hostname, port, root, band, flags, ticket };
}

// Asks "bridge/status" until `pick` answers something of it; that answer.
export function bridgeStatusWhen(divadi, pick, what) {
  let last = null;
  return limited(
    (async () => {
      for (;;) {
        last = await showApi(divadi, 'bridge/status');
        const found = pick(last);
        if (found) return found;
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
    })(),
    what,
  ).catch((error) => {
    throw new Error(`${error.message}; last status ${JSON.stringify(last)}`);
  });
}

// The desktop page's KOPPEL EEN BROWSER: its QR code as a screenshot in
// `folder`, read by zbarimg, and the link shown beside it.
export async function desktopPairing(desktop, folder) {
  // Open settings cover the gear.
  if (!(await desktop.locator('#webBridgePanel').isVisible())) await desktop.locator('#settings').click();
  await desktop.evaluate(() => {
    document.getElementById('webBridgePanel').open = true;
  });
  await desktop.locator('#webBridgePair').click();
  await desktop.locator('#webBridgeCode').waitFor();
  await desktop.locator('#webBridgeQr').evaluate((image) => image.decode());
  const shot = join(folder, 'pairing.png');
  await desktop.locator('#webBridgeQr').screenshot({ path: shot });
  return { read: zbar(shot), shown: await desktop.locator('#webBridgeLink').textContent() };
}

// A fresh HOME whose NSS database trusts `rootPem` for servers; `env` is
// the browser's environment with it.
export async function trustingHome(rootPem) {
  const home = await mkdtemp(join(tmpdir(), 'divadi-home-'));
  const database = `sql:${join(home, '.pki', 'nssdb')}`;
  await mkdir(join(home, '.pki', 'nssdb'), { recursive: true });
  const rootFile = join(home, 'band-root.pem');
  await writeFile(rootFile, rootPem);
  execFileSync('certutil', ['-d', database, '-N', '--empty-password']);
  execFileSync('certutil', ['-d', database, '-A', '-t', 'C,,', '-n', 'Band root', '-i', rootFile]);
  return {
    env: { ...process.env, HOME: home },
    remove: () => rm(home, { recursive: true, force: true }),
  };
}

export { bridgeHostsToLoopback } from './bridge-stand-in.mjs';
