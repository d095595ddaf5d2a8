// How the desktop command bridge reads the headless stand-in's address and
// answers and the web view's refusals.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { ipcToken, loopbackReply, webViewError } from '../src/shell/native-answers.js';

const token = 'ab'.repeat(32);

test('the token in the page address', () => {
  const cases = [
    [`#ipc=${token}`, token],
    [`#x=1&ipc=${token}`, token],
    [`#ipc=${token}&x=1`, token],
    [`#ipc=${token}0`, null],
    [`#ipc=${token.slice(1)}`, null],
    [`#ipc=${token.toUpperCase()}`, null],
    [`#xipc=${token}`, null],
    [`ipc=${token}`, null],
    ['', null],
  ];
  for (const [hash, found] of cases) assert.equal(ipcToken(hash), found, hash);
});

// `ok` is the reply even when it is null or false; `err` is the message.
test('loopback answers', () => {
  for (const value of [null, false, 0, { songs: [] }]) assert.deepEqual(loopbackReply({ ok: value }), value);
  const failures = [
    [{ err: 'Geef dit apparaat een naam' }, 'Geef dit apparaat een naam'],
    [{ err: '' }, 'Geen verbinding met de app'],
    [{}, 'Geen verbinding met de app'],
    [null, 'Geen verbinding met de app'],
  ];
  for (const [answer, message] of failures) assert.throws(() => loopbackReply(answer), { message }, JSON.stringify(answer));
});

test('web view refusals', () => {
  const cases = [
    ['Niet toegestaan', 'Niet toegestaan'],
    [new Error('Kapot'), 'Kapot'],
    [{ message: '' }, 'Geen verbinding met de app'],
    [undefined, 'Geen verbinding met de app'],
  ];
  for (const [error, message] of cases) assert.equal(webViewError(error).message, message);
});
