// Before the page shell runs: controls wait for it, but settings open and
// close even when a later script fails. The page shell's panel object
// replaces these handlers once it runs.

import { $ } from '../lib/dom.js';

function settingsTarget() {
  return $('settingsDialog') || $('settingsPanel') || $('panel');
}

function openSettings() {
  const target = settingsTarget();
  if (!target) return;
  if (typeof target.showModal === 'function') target.showModal();
  else target.classList.remove('hidden');
}

function closeSettings() {
  const target = settingsTarget();
  if (!target) return;
  if (typeof target.close === 'function' && target.nodeName === 'DIALOG') target.close();
  else target.classList.add('hidden');
}

export function wireSettings() {
  const open = $('settings');
  const close = $('closeSettings') || $('close');
  if (open) open.onclick = openSettings;
  if (close) close.onclick = closeSettings;
}

export function disableControls() {
  document.querySelectorAll('[data-control]').forEach((element) => {
    element.disabled = true;
  });
}
