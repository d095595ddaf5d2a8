import assert from 'node:assert/strict';
import { test } from 'node:test';

import { parse } from '../src/onboarding/address.js';

const secret = 'ab'.repeat(32);

test('invitation and join-request addresses', () => {
  assert.deepEqual(parse(`https://divadi.nl/k#uitnodiging=${secret}`), {
    kind: 'uitnodiging',
    secret,
    url: `https://divadi.nl/k#uitnodiging=${secret}`,
  });
  assert.equal(parse(` https://divadi.nl/k#toestel=${secret}\n`).kind, 'toestel');

  const invalid = 'Dit DIVADI-adres is niet geldig.';
  const expired = 'Dit DIVADI-adres is verlopen of ongeldig.';
  const cases = [
    ['geen adres', invalid],
    [`http://divadi.nl/k#toestel=${secret}`, invalid],
    [`https://divadi.nl.example/k#toestel=${secret}`, invalid],
    [`https://divadi.nl/k/#toestel=${secret}`, invalid],
    [`https://divadi.nl/k?x=1#toestel=${secret}`, invalid],
    [`https://divadi.nl/k#toestel=${secret.slice(1)}`, expired],
    [`https://divadi.nl/k#toestel=${secret.toUpperCase()}`, expired],
    [`https://divadi.nl/k#beheer=${secret}`, expired],
    ['https://divadi.nl/k', expired],
  ];
  for (const [address, message] of cases) assert.throws(() => parse(address), { message }, address);
});
