// The look a song carries in its source fields: tuning, title colours,
// guitar set-up, meta line and the text key its lyric colours are made for.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { FIELD, colorKey, guitarLabel, metaLine, saveMetadata, textKey, tuning } from '../src/presentation/song-fields.js';

function song(meta, fields) {
  return { source_fields: { ...(meta === undefined ? {} : { [FIELD]: typeof meta === 'string' ? meta : JSON.stringify(meta) }), ...fields } };
}

const imported = (colour) => ({ ui_fields: JSON.stringify({ Kleur: [colour] }) });

test('the tuning comes from the song, else from an imported colour', () => {
  const cases = [
    [song({ tuning: 'half' }), 'half', '½ toon lager'],
    [song({ tuning: 'custom', tuningLabel: '  Open \n G ' }), 'custom', 'Open G'],
    [song({ tuning: 'custom', tuningLabel: 'x'.repeat(48) }), 'custom', 'x'.repeat(48)],
    // One character too many, or none: the tuning counts as not given.
    [song({ tuning: 'custom', tuningLabel: 'x'.repeat(49) }), '', ''],
    [song({ tuning: 'custom', tuningLabel: '   ' }), '', ''],
    // A label counts characters, not UTF-16 units.
    [song({ tuning: 'custom', tuningLabel: '🎸'.repeat(48) }), 'custom', '🎸'.repeat(48)],
    [song(undefined, imported('DonkerBlauw')), 'original', 'Originele stemming'],
    [song(undefined, imported('paars')), 'dropc', 'Drop C'],
    [song(undefined, imported('groen')), '', ''],
    // A tuning of the song's own wins, even one this version does not know.
    [song({ tuning: 'open-d' }, imported('oranje')), '', ''],
    [song({ titleColor: 'blue' }, imported('oranje')), 'half', '½ toon lager'],
    [song('not json', imported('oranje')), 'half', '½ toon lager'],
    [song('[1,2]'), '', ''],
    [{}, '', ''],
  ];
  for (const [given, key, label] of cases) assert.deepEqual(tuning(given), { key, label }, JSON.stringify(given));
});

test('the title colour per instrument', () => {
  const cases = [
    [{ tuning: 'original' }, 'bass', 'blue'],
    [{ tuning: 'dropc', titleColor: 'auto' }, 'bass', 'pink'],
    [{ tuning: 'custom', tuningLabel: 'Open G' }, 'bass', ''],
    // Red is no bass colour and counts as automatic.
    [{ tuning: 'half', titleColor: 'red' }, 'bass', 'orange'],
    [{ tuning: 'half', titleColor: 'none' }, 'bass', ''],
    [{ tuning: 'half', titleColor: 'purple' }, 'bass', 'purple'],
    [{ tuning: 'half' }, 'guitar', 'white'],
    [{ guitarTitleColor: 'auto' }, 'guitar', 'white'],
    [{ guitarTitleColor: 'red', titleColor: 'blue' }, 'guitar', 'red'],
    [{ guitarTitleColor: 'red', titleColor: 'blue' }, 'bass', 'blue'],
  ];
  for (const [meta, which, key] of cases) assert.equal(colorKey(song(meta), which), key, JSON.stringify([meta, which]));
});

test('the guitar label', () => {
  const setup = (value) => ({ source_fields: { 'divadi.guitar.v1': JSON.stringify(value) } });
  const cases = [
    [{ intro: true, instrument: 'Tele' }, 'Intro-opname · geen live gitaarpartij'],
    [{ tuning: 'Drop D', notes: 'capo 2' }, ''],
    [{ member: ' joris ', instrument: 'Tele', tuning: 'Drop D', pedal: 'DT', notes: 'capo\n2\tkort' }, 'Joris · Tele · Drop D · Drop-pedaal: DT · capo 2 kort'],
    // A name outside the band is shown as given.
    [{ member: 'Gast', instrument: 'Les Paul', pedal: '' }, 'Gast · Les Paul'],
  ];
  for (const [value, label] of cases) assert.equal(guitarLabel(setup(value)), label);
  const long = guitarLabel(setup({ instrument: '🎸'.repeat(300) }));
  assert.equal(Array.from(long).length, 240);
});

test('the meta line leaves out what is missing', () => {
  const withGuitar = song({ tuning: 'half' }, { 'divadi.guitar.v1': '{"instrument":"Tele"}' });
  const cases = [
    [{ artist: ' Anna ', key: 'Am', bpm: 120, time_signature: '4/4' }, 'bass', 'Anna · Am · 120 BPM · 4/4', ''],
    [{ bpm: 0, ...song({ tuning: 'half' }) }, 'bass', '0 BPM', '½ toon lager'],
    [{ artist: '', bpm: '120' }, 'bass', '', ''],
    [withGuitar, 'guitar', '', 'Tele'],
    [withGuitar, 'bass', '', '½ toon lager'],
    [song({ tuning: 'half' }), 'guitar', '', '½ toon lager'],
  ];
  for (const [given, which, line, label] of cases) assert.deepEqual(metaLine(given, which), { line, label });
});

test('the text key hashes UTF-16 code units', () => {
  assert.equal(textKey(''), '0:811c9dc5:1505');
  // FNV-1a of "a" is e40c292c; 5381 * 33 ^ 97 is 2b5c4.
  assert.equal(textKey('a'), '1:e40c292c:2b5c4');
  assert.equal(textKey('🎸').split(':')[0], '2');
  assert.notEqual(textKey('ab'), textKey('ba'));
});

test('saving the look keeps what else the song holds', () => {
  const given = { lyrics: 'la la', source_fields: { other: 'kept', [FIELD]: JSON.stringify({ tuning: 'custom', tuningLabel: 'Oud', extra: 1 }) } };
  saveMetadata(given, 'half', [{ start: 0, end: 2, color: '#ff4545', stray: true }], 'red', 'Open G', 'auto');
  assert.equal(given.source_fields.other, 'kept');
  assert.deepEqual(JSON.parse(given.source_fields[FIELD]), {
    tuning: 'half',
    extra: 1,
    titleColor: 'auto',
    guitarTitleColor: 'none',
    lyricColors: [{ start: 0, end: 2, color: '#ff4545' }],
    lyricColorsFor: textKey('la la'),
  });
  saveMetadata(given, '', [], 'blue', '', 'green');
  const meta = JSON.parse(given.source_fields[FIELD]);
  assert.equal('tuning' in meta, false);
  assert.deepEqual([meta.titleColor, meta.guitarTitleColor], ['blue', 'green']);
  saveMetadata(given, 'custom', [], 'auto', '  Open \t G ', 'none');
  assert.equal(JSON.parse(given.source_fields[FIELD]).tuningLabel, 'Open G');
});

test('more than 256 coloured ranges are refused', () => {
  const ranges = (count) => Array.from({ length: count }, (_, i) => ({ start: i, end: i + 1, color: '#ff4545' }));
  assert.doesNotThrow(() => saveMetadata({ lyrics: 'x'.repeat(300) }, '', ranges(256), 'auto', '', 'none'));
  assert.throws(() => saveMetadata({ lyrics: 'x'.repeat(300) }, '', ranges(257), 'auto', '', 'none'), { message: 'Gebruik maximaal 256 gekleurde zangdelen per nummer.' });
});
