// What the assistant's small actions may touch on the page: the display
// settings (through the page's own controls, so every screen hears the
// change as if the user made it) and the panels it may open.

import { $ } from '../lib/dom.js';

const themes = { dark: 'donker', light: 'licht', custom: 'eigen' };
const themeValue = (word) => Object.keys(themes).find((key) => themes[key] === word);
const onOff = (flag) => (flag ? 'aan' : 'uit');

function fire(control, type) {
  control.dispatchEvent(new Event(type, { bubbles: true }));
}

export function display() {
  const reader = () => window.DivadiReader;
  const get = {
    theme: () => themes[$('themeChoice')?.value] || 'donker',
    list_font_px: () => $('listFont')?.value || '14',
    lyrics_font_px: () => String(reader()?.font ?? 20),
    show_chords: () => onOff(reader()?.chords),
    lyrics_autoscroll: () => onOff(reader()?.scrolling),
  };
  const set = {
    theme(value) {
      const control = $('themeChoice');
      if (!control) return;
      control.value = themeValue(value);
      fire(control, 'change');
    },
    list_font_px(value) {
      const control = $('listFont');
      if (!control) return;
      control.value = value;
      fire(control, 'input');
      fire(control, 'change');
    },
    lyrics_font_px: (value) => reader()?.setFont(Number(value)),
    show_chords: (value) => reader()?.setChords(value === 'aan'),
    lyrics_autoscroll: (value) => reader()?.setScrolling(value === 'aan'),
  };
  return {
    get: (setting) => get[setting](),
    set: (setting, value) => set[setting](value),
    readerOpen: () => $('lyricsPanel') && !$('lyricsPanel').classList.contains('hidden'),
  };
}

export const panelTexts = Object.freeze({
  notInWeb: 'Niet beschikbaar in de webapp.',
  bridgeApp: 'De brug naar internet komt van de aparte Brug-app op de telefoon van de band.',
  mixlane: 'Dat scherm zit in Mixlane.',
});

// `openPanel(panel)`: true, or the text why not. `close` closes the
// assistant's dialog before a workspace opens; `views` opens its own views.
export function panels({ workspaces, desktop, close, views }) {
  const workspace = (group, section) => {
    close();
    workspaces?.open(group, section);
    return true;
  };
  return (panel) => {
    if (panel === 'instellingen') return workspace('settings');
    if (panel === 'verbinding') return workspace('settings', desktop ? 'peerPanel' : 'webBridgePanel');
    if (panel === 'zezododa') return workspace('sets');
    if (panel === 'agenda') return workspace('agenda');
    if (panel === 'storingskaart') {
      views.help();
      return true;
    }
    if (panel === 'mirl_geheugen') {
      if (!desktop) return panelTexts.notInWeb;
      views.memory();
      return true;
    }
    if (panel === 'brug') return desktop ? panelTexts.bridgeApp : panelTexts.notInWeb;
    return panelTexts.mixlane;
  };
}
