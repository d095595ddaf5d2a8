// The colour wheel of the lyric editor, on iro.js. Only what the user does on
// the wheel is reported; colours set from the editor are not.

import iro from '@jaames/iro';

export const startColor = '#ff4545';

export function createWheel(host) {
  const picker = new iro.ColorPicker(host, {
    width: 190,
    color: startColor,
    borderWidth: 1,
    borderColor: '#8e9aa3',
    handleRadius: 8,
    layout: [{ component: iro.ui.Wheel }],
  });
  return {
    set(color) {
      picker.color.hexString = color;
    },
    // `change` gets each colour of a press or drag as "#rrggbb"; the first
    // may come before the press is reported as begun, so a drag is only
    // known to be over at `end`.
    onChange(handler) {
      picker.on('input:change', (color) => handler(color.hexString));
    },
    onEnd(handler) {
      picker.on('input:end', handler);
    },
    destroy() {
      host.replaceChildren();
    },
  };
}
