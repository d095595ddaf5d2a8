// The look of the app itself (theme, title colours, list font), kept in
// this browser and in the member's profile, and put on the page.

import { jsonCopy } from '../lib/json-copy.js';
import { keep, preferenceEdit, stored } from './local-store.js';
import { fontRange, themeStyle, validFont, validTheme } from './theme-colors.js';
import { themes } from './tunings-colors.js';

const keys = { theme: 'setlist.theme.v1', titleColors: 'setlist.titleColors.v1', listFont: 'setlist.listFont' };

export const look = { theme: { choice: 'dark', custom: { ...themes.dark } }, titleColors: true, listFont: fontRange.initial };

const watchers = [];

// `sync` runs after every change, to show the look in a panel.
export function watchLook(sync) {
  watchers.push(sync);
}

function applyTheme() {
  const { scheme, properties } = themeStyle(look.theme);
  const root = document.documentElement;
  root.dataset.theme = look.theme.choice;
  root.style.colorScheme = scheme;
  for (const [name, value] of Object.entries(properties)) root.style.setProperty(name, value);
}

function applyTitleColors() {
  document.documentElement.dataset.titleColors = look.titleColors ? 'on' : 'off';
}

export function applyListFont() {
  const list = document.getElementById('songs');
  if (list) list.style.setProperty('--list-font', look.listFont + 'px');
}

export function applyLook() {
  applyTheme();
  applyTitleColors();
  applyListFont();
}

export function loadLook() {
  let theme = null;
  try {
    theme = validTheme(JSON.parse(stored(keys.theme) || 'null'));
  } catch {}
  if (theme) look.theme = theme;
  look.titleColors = stored(keys.titleColors) !== 'off';
  const font = validFont(Number(stored(keys.listFont)));
  if (font) look.listFont = font;
}

const save = {
  theme() {
    keep(keys.theme, JSON.stringify(look.theme));
    applyTheme();
  },
  titleColors() {
    keep(keys.titleColors, look.titleColors ? 'on' : 'off');
    applyTitleColors();
  },
  listFont() {
    keep(keys.listFont, String(look.listFont));
    applyListFont();
  },
};

function synced() {
  for (const sync of watchers) sync();
}


// A change the user made: saved, shown, and offered to the member profile.
export function userChange(field) {
  save[field]();
  synced();
  preferenceEdit(field, field === 'theme' ? jsonCopy(look.theme) : look[field]);
}

export function profile() {
  return { titleColors: look.titleColors, listFont: look.listFont, theme: jsonCopy(look.theme) };
}

export function applyProfile(value) {
  if (!value || typeof value !== 'object') return;
  if (typeof value.titleColors === 'boolean') {
    look.titleColors = value.titleColors;
    save.titleColors();
  }
  const font = validFont(value.listFont);
  if (font) {
    look.listFont = font;
    save.listFont();
  }
  const theme = validTheme(value.theme);
  if (theme) {
    look.theme = theme;
    save.theme();
  }
  synced();
}
