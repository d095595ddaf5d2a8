// A band device's browser bridge for browser tests: bridge_stand_in.py
// (python3-websockets over TLS) under a certificate made here by openssl,
// with the Chromium flags that take the bridge's host names to loopback and
// trust that one key.

import { execFileSync, spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { limited } from './browser.mjs';

const script = join(dirname(fileURLToPath(import.meta.url)), 'bridge_stand_in.py');
// Debian's python3 with python3-websockets and python3-cryptography.
const python = process.env.DIVADI_PYTHON || '/usr/bin/python3';

// The Chromium flag that takes every bridge host name to loopback.
export const bridgeHostsToLoopback = '--host-resolver-rules=MAP *.divadi.local 127.0.0.1';

// The Chromium flags that take every bridge host of the band's domain to
// loopback and trust the one key whose SPKI hash (Base64) is `spki`.
export function bridgeFlags(spki) {
  return [bridgeHostsToLoopback, `--ignore-certificate-errors-spki-list=${spki}`];
}

// A self-signed certificate (files `cert` and `key`) for the host names of
// `altName` (an openssl subjectAltName), and the SPKI hash (Base64) of its
// key that Chromium's flag trusts.
export async function selfSignedCertificate(altName) {
  const folder = await mkdtemp(join(tmpdir(), 'divadi-cert-'));
  const cert = join(folder, 'cert.pem');
  const key = join(folder, 'cert.key');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2',
    '-subj', '/CN=divadi-test', '-addext', `subjectAltName=${altName}`,
    '-keyout', key, '-out', cert,
  ], { stdio: 'ignore' });
  const publicKey = execFileSync('openssl', ['x509', '-in', cert, '-pubkey', '-noout']);
  const der = execFileSync('openssl', ['pkey', '-pubin', '-outform', 'der'], { input: publicKey });
  const spki = execFileSync('openssl', ['dgst', '-sha256', '-binary'], { input: der }).toString('base64');
  return { cert, key, spki, remove: () => rm(folder, { recursive: true, force: true }) };
}

// A self-signed certificate for every bridge host of the band's domain;
// `flags` are the Chromium arguments that trust it and resolve the hosts.
export async function bridgeCertificate() {
  const certificate = await selfSignedCertificate('DNS:*.setlist.divadi.local');
  return { ...certificate, flags: bridgeFlags(certificate.spki) };
}

// Starts a stand-in (fault "none" for a sound one) on `port` (0: any);
// answers { port, requests, stop }, `requests` growing with each request
// the stand-in received.
export async function startStandIn(certificate, { fault = 'none', port = 0, id, root, namespace, token }) {
  const child = spawn(python, [script, certificate.cert, certificate.key, String(port), fault, id, root, namespace, token], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const requests = [];
  const lines = createInterface({ input: child.stdout });
  const listening = new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`bridge stand-in ended with ${code}`)));
    lines.on('line', (line) => {
      const value = JSON.parse(line);
      if ('port' in value) resolve(value.port);
      else requests.push(value);
    });
  });
  const chosen = await limited(listening, 'bridge stand-in start');
  const ended = new Promise((resolve) => child.once('exit', resolve));
  return {
    port: chosen,
    requests,
    async stop() {
      if (child.exitCode === null) child.kill();
      await ended;
    },
  };
}
