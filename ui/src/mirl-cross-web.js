// The browser's cross-app requests, as a module the LAN page imports
// outside local mode.
export { createCross } from './mirl/cross-web.js';
