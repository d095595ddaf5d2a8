// The tools that reach across the setlist and mixer apps, as the page's
// `DivadiMirlShared`.
import { tools, validate } from './mirl/shared-tools.js';

window.DivadiMirlShared = Object.freeze({ tools, validate });
