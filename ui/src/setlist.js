// The LAN page's entry: it turns the shared page into the browser copy of
// the app and then loads the feature scripts and the page shell. A start
// that fails says why in the start-error box.

import { startApp } from './web/browser-runtime.js';

startApp().catch((error) => window.DivadiCompat?.showError?.(error));
