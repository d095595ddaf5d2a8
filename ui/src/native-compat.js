// Runs first in the desktop page, at once: older desktop web views lack a
// few things the later scripts assume, and lay out rotated faders
// differently. Sets no global of its own.

const legacy = typeof Object.hasOwn !== 'function' || typeof structuredClone !== 'function';
const rotateFaders = legacy || /Macintosh/.test(navigator.userAgent);

// Rotated faders take their length from the well they stand in, which the
// style sheet cannot read in these web views.
function measureFaders() {
  document.querySelectorAll('.fader-well').forEach((well) => {
    well.style.setProperty('--native-fader-length', well.getBoundingClientRect().height + 'px');
  });
}

const fallbacks = window.DivadiFallbacks;
fallbacks.installFeatures();
if (typeof window.structuredClone !== 'function') fallbacks.define(window, 'structuredClone', fallbacks.jsonCopy);
// A screen may keep its dialog open on Escape by preventing `cancel`, as
// it can with a native dialog.
fallbacks.installDialogs({ dialog: 'native-compat-dialog', backdrop: 'native-compat-backdrop', modal: 'native-compat-modal' }, true);

if (document.body) {
  document.body.classList.toggle('native-legacy-webview', legacy);
  document.body.classList.toggle('native-rotate-faders', rotateFaders);
}
if (rotateFaders) {
  document.addEventListener('DOMContentLoaded', measureFaders);
  window.addEventListener('resize', measureFaders);
}
