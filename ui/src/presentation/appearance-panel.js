// The "Uiterlijk" section of the settings: theme, custom theme colours, the
// song colour choice, the title colour switch and the list font; and the
// pinch that scales the list's type, as on the reader.

import { el } from '../lib/dom.js';
import { applyListFont, look, userChange, watchLook } from './appearance.js';
import { clampFont, fontRange, validFont } from './theme-colors.js';
import { themeParts } from './tunings-colors.js';

const themeChoices = [['dark', 'Donker · vast'], ['light', 'Licht · vast'], ['custom', 'Eigen thema']];
const partLabels = { bg: 'Achtergrond', panel: 'Vlakken', text: 'Tekst', accent: 'Accent' };

function labelled(id, text, control) {
  return [el('label', { htmlFor: id, textContent: text }), control];
}

function themeControls() {
  const choice = el('select', { id: 'themeChoice' }, themeChoices.map(([value, text]) => new Option(text, value)));
  choice.addEventListener('change', () => {
    look.theme = { choice: choice.value, custom: look.theme.custom };
    userChange('theme');
  });
  const inputs = {};
  const custom = el('div', { id: 'customTheme', className: 'custom-theme' });
  for (const part of themeParts) {
    inputs[part] = el('input', { id: 'themeColor-' + part, type: 'color' });
    inputs[part].addEventListener('change', () => {
      look.theme.custom[part] = inputs[part].value.toLowerCase();
      userChange('theme');
    });
    custom.append(el('label', { className: 'color-row' }, [inputs[part], ' ' + partLabels[part]]));
  }
  return { choice, inputs, custom };
}

export function buildPanel(workspace) {
  const { choice, inputs, custom } = themeControls();
  const titleSwitch = el('input', { id: 'titleColorSwitch', type: 'checkbox' });
  titleSwitch.addEventListener('change', () => {
    look.titleColors = titleSwitch.checked;
    userChange('titleColors');
  });
  const font = el('input', { id: 'listFontSize', type: 'range', min: String(fontRange.least), max: String(fontRange.most), step: '1' });
  font.addEventListener('change', () => {
    look.listFont = validFont(Number(font.value)) || fontRange.initial;
    userChange('listFont');
  });
  const section = el('details', { id: 'appearancePanel', className: 'settings-section' }, [el('summary', { textContent: 'Uiterlijk' })]);
  const colours = el('div', { id: 'appearanceSongColors' });
  section.append(...labelled('themeChoice', 'Thema', choice));
  section.append(custom, colours, el('label', { className: 'switch-row' }, [titleSwitch, ' Kleurcodering songtitels']));
  section.append(...labelled('listFontSize', 'Lettergrootte lijst', font));
  const songColors = window.DivadiSongColors;
  if (songColors && typeof songColors.mount === 'function') songColors.mount(colours, 'appearanceSongColor');
  workspace.prepend(section);
  const device = document.getElementById('identityPanel');
  if (device) section.after(device);
  const sync = () => {
    choice.value = look.theme.choice;
    custom.classList.toggle('hidden', look.theme.choice !== 'custom');
    for (const part of themeParts) inputs[part].value = look.theme.custom[part];
    titleSwitch.checked = look.titleColors;
    font.value = String(look.listFont);
  };
  watchLook(sync);
  sync();
}

function distance(touches) {
  return Math.hypot(touches[0].clientX - touches[1].clientX, touches[0].clientY - touches[1].clientY);
}

export function watchPinch(list) {
  let pinch = null;
  list.addEventListener('touchstart', (event) => {
    if (event.touches.length === 2) pinch = { distance: distance(event.touches) || 1, font: look.listFont, moved: false };
  }, { passive: true });
  list.addEventListener('touchmove', (event) => {
    if (!pinch || event.touches.length !== 2) return;
    event.preventDefault();
    look.listFont = clampFont(Math.round((pinch.font * distance(event.touches)) / pinch.distance));
    pinch.moved = true;
    applyListFont();
  }, { passive: false });
  list.addEventListener('touchend', () => {
    if (pinch && pinch.moved && look.listFont !== pinch.font) userChange('listFont');
    pinch = null;
  });
}
