// The settings screens' builders as the page's global `DivadiForm`, for the
// scripts that are not modules yet; modules import ../lib/dom.js instead.
import { button, check, el, field, fill, focusedIn, hex, messageOf, orderedList } from './lib/dom.js';

window.DivadiForm = Object.freeze({ el, button, field, check, fill, orderedList, messageOf, hex, focusedIn });
