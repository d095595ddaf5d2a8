// The app's theme: stored values checked, and the colours derived from it.

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { blend, luminance, themeStyle, validFont, validTheme } from '../src/presentation/theme-colors.js';
import { themes } from '../src/presentation/tunings-colors.js';

test('a stored theme is checked colour by colour', () => {
  assert.equal(validTheme({ choice: 'blue' }), null);
  assert.equal(validTheme('dark'), null);
  assert.deepEqual(validTheme({ choice: 'light' }), { choice: 'light', custom: themes.dark });
  const mixed = validTheme({ choice: 'custom', custom: { bg: '#FFFFFF', panel: 'white', text: '#123', accent: 5 } });
  assert.deepEqual(mixed.custom, { ...themes.dark, bg: '#ffffff' });
});

test('the list font takes whole pixels from 12 to 28', () => {
  const cases = [[12, 12], [28, 28], [11, null], [29, null], [14.5, null], [NaN, null]];
  for (const [given, expected] of cases) assert.equal(validFont(given), expected, String(given));
});

test('blending and luminance', () => {
  assert.equal(blend('#000000', '#ffffff', 0.5), '#808080');
  assert.equal(blend('#102030', '#102030', 0.7), '#102030');
  assert.equal(blend('#ff0000', '#0000ff', 0.24), '#c2003d');
  assert.equal(luminance('#000000'), 0);
  assert.equal(luminance('#ffffff'), 1);
  assert.ok(Math.abs(luminance('#ffad21') - 0.5) < 0.05);
});

test('the dark theme keeps its fixed shades; others derive them', () => {
  const dark = themeStyle({ choice: 'dark', custom: themes.light });
  assert.equal(dark.scheme, 'dark');
  assert.equal(dark.properties['--bg'], '#101317');
  assert.equal(dark.properties['--muted'], '#aeb8c1');
  assert.equal(dark.properties['--on-accent'], '#101317');
  const light = themeStyle({ choice: 'light', custom: themes.dark });
  assert.equal(light.scheme, 'light');
  assert.equal(light.properties['--muted'], blend('#1c2730', '#f4f5f7', 0.23));
  assert.equal(light.properties['--line'], blend('#f4f5f7', '#1c2730', 0.24));
  // A dark accent takes white text.
  assert.equal(light.properties['--on-accent'], '#ffffff');
});

test('a custom theme is dark or light by its background', () => {
  const custom = (bg, accent) => themeStyle({ choice: 'custom', custom: { bg, panel: '#222222', text: '#eeeeee', accent } });
  assert.equal(custom('#000000', '#ffffff').scheme, 'dark');
  assert.equal(custom('#ffffff', '#000000').scheme, 'light');
  // Derived shades are blended even on a dark background: only "dark" is fixed.
  assert.equal(custom('#000000', '#ffffff').properties['--muted'], blend('#eeeeee', '#000000', 0.23));
  assert.equal(custom('#000000', '#ffffff').properties['--on-accent'], '#101317');
});
