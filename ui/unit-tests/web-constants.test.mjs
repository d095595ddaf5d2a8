// The browser's shared texts against the native headers that hold them.

import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import * as constants from '../src/web/constants.js';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

async function nativeValue(header, name) {
  const text = await readFile(join(repo, header), 'utf8');
  const match = new RegExp(`\\b${name}\\s*=\\s*"([^"]*)"`).exec(text);
  assert.ok(match, `${header} names no ${name}`);
  return match[1];
}

test('the browser shares its fixed texts with the native side', async () => {
  for (const [key, header, name] of [
    ['makerOrigin', 'core/maker_origin.hpp', 'maker_origin'],
    ['bridgeDomain', 'browser-bridge/constants.hpp', 'bridge_domain'],
    ['grantTag', 'browser-bridge/constants.hpp', 'grant_tag'],
    ['browserProofTag', 'browser-bridge/constants.hpp', 'browser_proof_tag'],
    ['localAccessTag', 'browser-bridge/constants.hpp', 'local_access_tag'],
    ['localSessionTag', 'browser-bridge/constants.hpp', 'local_session_tag'],
    ['localDiscoveryTag', 'browser-bridge/constants.hpp', 'local_discovery_tag'],
    ['onboardingProofTag', 'browser-bridge/constants.hpp', 'onboarding_tag'],
    ['localBrowserProtocol', 'browser-bridge/constants.hpp', 'local_browser_protocol'],
    ['cloudLabel', 'network/suite/members.hpp', 'online_version_tag'],
    ['cloudTokenPrefix', 'cloud/constants.hpp', 'token_prefix'],
  ]) {
    assert.equal(constants[key], await nativeValue(header, name), key);
  }
  const port = /local_http_port\s*=\s*(\d+)/.exec(await readFile(join(repo, 'browser-bridge/constants.hpp'), 'utf8'));
  assert.equal(constants.localHttpPorts.setlist, Number(port[1]));
});
