// What the two compatibility layers both fill in for older browsers and web
// views, as `window.DivadiFallbacks`. It only defines them; each layer first
// looks at what is missing and then installs the fallbacks under its own
// class names.
import { dialogsSupported, installDialogs } from './shell/dialog-fallback.js';
import { define, installFeatures } from './shell/feature-fallbacks.js';
import { jsonCopy } from './lib/json-copy.js';

if (!window.DivadiFallbacks) {
  window.DivadiFallbacks = Object.freeze({ dialogsSupported, define, jsonCopy, installFeatures, installDialogs });
}
