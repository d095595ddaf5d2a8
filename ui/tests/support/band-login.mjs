// The maker's band-password login as a browser test answers it: another
// bridge of the test's band signs a grant and a local access ticket for the
// browser that asked (band_access.py), and the reply names the program's
// own bridge (as certifyBridge answers it) as the band's endpoint.

import { execFileSync } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const signer = join(dirname(fileURLToPath(import.meta.url)), 'band_access.py');
const python = process.env.DIVADI_PYTHON || '/usr/bin/python3';

// The grant and local access ticket for `browser` (its id and public key).
export function bandAccess(bridge, { browser, publicKey, service }) {
  const asked = { band: bridge.band, browser, public_key: publicKey, service };
  return JSON.parse(execFileSync(python, ['-B', signer], { input: JSON.stringify(asked) }));
}

// `request`: the login body the page sent; `member`: whom the band's
// password names.
export function loginReply(bridge, request, member) {
  const { service } = request;
  const { grant, local_ticket, namespace } = bandAccess(bridge, { browser: request.browser_id, publicKey: request.public_key, service });
  const root = createHash('sha256').update(new X509Certificate(bridge.root).raw).digest('hex');
  const endpoint = { id: bridge.id, service: request.service, host: bridge.host, port: bridge.port, root, namespace, name: 'Bandlaptop' };
  return { protocol: 'divadi-web-password-1', root, namespace, endpoints: [endpoint], member, grant, local_ticket };
}
