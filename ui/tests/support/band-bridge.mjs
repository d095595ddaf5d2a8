// A band's certificates for a real program's browser bridge, made here by
// openssl under a folder of the test's own: a root and an intermediate of
// the band sign the bridge's own certificate request, and the bundle goes in
// through "bridge/install-certificate", as the maker's service would hand it
// over. Answers the Chromium flags that take the band's host names to
// loopback and trust the bridge's key.

import { execFileSync } from 'node:child_process';
import { createHash, randomInt, X509Certificate } from 'node:crypto';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { bridgeFlags } from './bridge-stand-in.mjs';
import { showApi } from './shell.mjs';

// The extension that names the bridge's identity inside its certificate.
const scopeOid = '1.3.6.1.4.1.57264.1.1';

function extensions(host, scope) {
  return `[ req ]
distinguished_name = name
[ name ]
[ root ]
basicConstraints = critical,CA:true
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[ intermediate ]
basicConstraints = critical,CA:true,pathlen:0
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ leaf ]
basicConstraints = critical,CA:false
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:${host}
authorityKeyIdentifier = keyid
${scopeOid} = DER:${Buffer.from(scope).toString('hex')}
`;
}

// Signs and installs a bundle of the band `namespace` for `divadi`.
export async function installBandCertificate(divadi, namespace) {
  const folder = await mkdtemp(join(tmpdir(), 'divadi-band-'));
  try {
    const request = await showApi(divadi, 'bridge/certificate-request');
    const host = `${request.id}.setlist.divadi.local`;
    const scope = JSON.stringify({ version: 1, namespace, service: 'setlist', role: 'library', id: request.id });
    const file = (name) => join(folder, name);
    await writeFile(file('ext.cnf'), extensions(host, scope));
    await writeFile(file('leaf.csr'), request.csr);
    const openssl = (...args) => execFileSync('openssl', args, { stdio: ['ignore', 'ignore', 'pipe'] });
    for (const key of ['root', 'intermediate']) {
      openssl('genpkey', '-algorithm', 'EC', '-pkeyopt', 'ec_paramgen_curve:P-256', '-out', file(`${key}.key`));
    }
    openssl('req', '-x509', '-new', '-config', file('ext.cnf'), '-extensions', 'root', '-key', file('root.key'),
      '-subj', '/CN=Band root', '-days', '30', '-out', file('root.pem'));
    openssl('req', '-new', '-config', file('ext.cnf'), '-key', file('intermediate.key'), '-subj', '/CN=Band intermediate',
      '-out', file('intermediate.csr'));
    const sign = (csr, issuer, section, days, out) =>
      openssl('x509', '-req', '-in', file(csr), '-CA', file(`${issuer}.pem`), '-CAkey', file(`${issuer}.key`),
        '-set_serial', String(randomInt(1, 2 ** 47)), '-extfile', file('ext.cnf'), '-extensions', section,
        '-days', String(days), '-out', file(out));
    sign('intermediate.csr', 'root', 'intermediate', 20, 'intermediate.pem');
    sign('leaf.csr', 'intermediate', 'leaf', 10, 'leaf.pem');
    const [root, intermediate, certificate] = await Promise.all(['root', 'intermediate', 'leaf'].map((name) => readFile(file(`${name}.pem`), 'utf8')));
    const rootHash = createHash('sha256').update(new X509Certificate(root).raw).digest('hex');
    const leaf = new X509Certificate(certificate);
    await showApi(divadi, 'bridge/install-certificate', {
      protocol: 'divadi-browser-tls-1', id: request.id, hostname: host, namespace, service: 'setlist', role: 'library',
      certificate, intermediate, root, root_hash: rootHash, expires_at: Date.parse(leaf.validTo),
      profile_url: `/api/bandapp/v1/browser/profile/${rootHash}.mobileconfig`,
    });
    const spki = createHash('sha256').update(leaf.publicKey.export({ type: 'spki', format: 'der' })).digest('base64');
    return {
      id: request.id,
      host,
      flags: bridgeFlags(spki),
    };
  } finally {
    await rm(folder, { recursive: true, force: true });
  }
}
