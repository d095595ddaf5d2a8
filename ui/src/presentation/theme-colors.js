// The app's theme and list font as stored and as the style sheet takes
// them: validation of stored values and the colours derived from a theme.
// No page elements here.

import { hexColor, themeParts, themes } from './tunings-colors.js';

export const fontRange = { least: 12, most: 28, initial: 14 };
const choices = ['dark', 'light', 'custom'];

// A stored or profile theme with each custom colour checked; null when it
// names no known choice.
export function validTheme(value) {
  if (!value || typeof value !== 'object' || !choices.includes(value.choice)) return null;
  const custom = value.custom && typeof value.custom === 'object' ? value.custom : {};
  const colours = {};
  for (const part of themeParts) {
    colours[part] = typeof custom[part] === 'string' && hexColor.test(custom[part]) ? custom[part].toLowerCase() : themes.dark[part];
  }
  return { choice: value.choice, custom: colours };
}

export function validFont(value) {
  return Number.isInteger(value) && value >= fontRange.least && value <= fontRange.most ? value : null;
}

export function clampFont(value) {
  return Math.min(fontRange.most, Math.max(fontRange.least, value));
}

function channels(hex) {
  return [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
}

function hexOf(values) {
  return '#' + values.map((value) => (value < 16 ? '0' : '') + value.toString(16)).join('');
}

// `from` moved the share `part` toward `to`, channel by channel.
export function blend(from, to, part) {
  const b = channels(to);
  return hexOf(channels(from).map((value, i) => Math.round(value + (b[i] - value) * part)));
}

// Relative luminance of an sRGB colour.
export function luminance(hex) {
  const linear = channels(hex).map((value) => {
    const c = value / 255;
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
  });
  return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

// Above this luminance dark text reads better than white.
const lightLuminance = 0.179;

// The root element's colour scheme and style properties for a theme.
export function themeStyle(theme) {
  const c = theme.choice === 'custom' ? theme.custom : themes[theme.choice];
  const dark = theme.choice === 'dark';
  return {
    scheme: dark || (theme.choice === 'custom' && luminance(c.bg) <= lightLuminance) ? 'dark' : 'light',
    properties: {
      '--bg': c.bg,
      '--panel': c.panel,
      '--fg': c.text,
      '--accent': c.accent,
      '--muted': dark ? '#aeb8c1' : blend(c.text, c.bg, 0.23),
      '--line': dark ? '#303a43' : blend(c.bg, c.text, 0.24),
      '--subtle': blend(c.bg, c.panel, 0.45),
      '--active-bg': dark ? '#302719' : blend(c.bg, c.accent, 0.12),
      '--on-accent': luminance(c.accent) > lightLuminance ? '#101317' : '#ffffff',
    },
  };
}
