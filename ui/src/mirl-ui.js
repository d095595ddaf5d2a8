// The assistant's chat panel: the page shell starts it through
// `window.initMirl`.
import { initMirl } from './mirl/panel.js';

window.initMirl = initMirl;
