// Which songs chosen import files hold, and which files are refused.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { importLimits, sizeProblem, songsOfFile, typeProblem } from '../src/library/song-import.js';

test('only .txt and .json files, in any case', () => {
  const cases = [['Vol.txt', ''], ['VOL.TXT', ''], ['lijst.Json', ''], ['oud.txt.bak', 'Gebruik .txt of .json'], ['txt', 'Gebruik .txt of .json'], ['a.md', 'Gebruik .txt of .json']];
  for (const [name, problem] of cases) assert.equal(typeProblem(name), problem, name);
});

test('sizes are checked together and per file', () => {
  const file = (size, name = 'a.txt') => ({ name, size });
  const many = (count) => Array.from({ length: count }, () => file(1));
  const cases = [
    [[file(importLimits.file)], ''],
    [[file(importLimits.file + 1, 'groot.txt')], 'Bestand is te groot: groot.txt'],
    [many(importLimits.files), ''],
    [many(importLimits.files + 1), 'Import is te groot'],
    [[...Array(6).fill(file(importLimits.file)), file(1)], 'Import is te groot'],
    [Array(6).fill(file(importLimits.file)), ''],
  ];
  for (const [files, problem] of cases) assert.equal(sizeProblem(files), problem, `${files.length} files`);
});

test('a text file is one song titled after the file', () => {
  assert.deepEqual(songsOfFile('Vol.txt', 'la\nla'), { songs: [{ title: 'Vol', lyrics: 'la\nla' }] });
  assert.deepEqual(songsOfFile('Hard.TXT', '\ufeffla'), { songs: [{ title: 'Hard', lyrics: 'la' }] });
  // Only one leading byte-order mark goes.
  assert.deepEqual(songsOfFile('a.txt', '\ufeff\ufeffla').songs[0].lyrics, '\ufeffla');
});

test('a JSON file must hold a list, whose items go as they are', () => {
  const list = [{ title: 'Een', artist: 'X', lyrics: 'la' }, { title: 2 }, 'los'];
  assert.deepEqual(songsOfFile('lijst.json', '\ufeff' + JSON.stringify(list)), { songs: list });
  for (const content of ['{"title":"Een"}', 'niet json', '', 'null']) {
    assert.deepEqual(songsOfFile('lijst.json', content), { error: 'JSON moet een lijst met nummers zijn' }, content);
  }
});
