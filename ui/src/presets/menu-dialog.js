// The preset menu's dialog, and its "PRESETS" button on the cue bar.

import { $, button, el, field } from '../lib/dom.js';

export function buildMenu() {
  const dialog = el('dialog', { id: 'presetMenu', className: 'preset-menu' }, [
    el('h2', { textContent: 'Presets' }),
    el('p', { id: 'presetMenuHint', className: 'section-status' }),
    el('div', { className: 'confirm-row' }, [button('presetMenuPrevious', '‹ VORIGE', { className: 'wide-button' }), button('presetMenuNext', 'VOLGENDE ›', { className: 'wide-button' })]),
    field('Preset', el('select', { id: 'presetMenuChoice' })),
    el('div', { className: 'confirm-row' }, [
      button('presetMenuSend', 'VERSTUREN', { className: 'wide-button' }),
      button('presetMenuOn', 'AAN', { className: 'wide-button' }),
      button('presetMenuOff', 'UIT', { className: 'wide-button' }),
    ]),
    el('p', { id: 'presetMenuPair', className: 'section-status' }),
    button('presetMenuClose', 'SLUIT', { className: 'wide-button secondary' }),
  ]);
  document.body.append(dialog);
  const bar = $('cueBar');
  if (bar) bar.append(button('presetMenuOpen', 'PRESETS', { className: 'cue-button', data: { control: '' } }));
  return dialog;
}
